#pragma once

#include <map>
#include <mutex>

namespace VantLib
{

/** The smoothed drawing time of every spectrum display of the process, by display id. Displays
    share one table through a juce::SharedResourcePointer; each writes its own entry and sums all
    of them, from the message thread, its render thread and the OpenGL thread, so every access
    goes through one small mutex that nobody holds while drawing. */
class DrawTimeTable
{
public:
    /** Adds an entry of 0 ms under the next id and returns the id. */
    int join();

    /** Removes the entry of id. */
    void leave (int id);

    /** Moves the entry of id a tenth of the way towards drawMs (from 0 when it is missing). */
    void update (int id, float drawMs);

    /** The entry of id, created with 0 when missing. */
    float get (int id);

    /** The sum of all entries. */
    float sum() const;

private:
    mutable std::mutex mutex;
    std::map<int, float> entries;
    int lastId = 0;
};

} // namespace VantLib
