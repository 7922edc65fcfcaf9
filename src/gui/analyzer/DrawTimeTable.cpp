/*
 * Keeps each display's smoothed time in a map; the methods hold the mutex for their whole body, so
 * a sum cannot meet an entry being added, removed or changed.
 */
#include "gui/analyzer/DrawTimeTable.h"

namespace VantLib
{

int DrawTimeTable::join()
{
    const std::lock_guard<std::mutex> lock (mutex);
    entries[++lastId] = 0.0f;
    return lastId;
}

void DrawTimeTable::leave (int id)
{
    const std::lock_guard<std::mutex> lock (mutex);
    entries.erase (id);
}

void DrawTimeTable::update (int id, float drawMs)
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto& entry = entries[id];
    // From 0, a steady 10 ms gives 1, then 1.9, then 2.71.
    entry += 0.1f * (drawMs - entry);
}

float DrawTimeTable::get (int id)
{
    const std::lock_guard<std::mutex> lock (mutex);
    return entries[id];
}

float DrawTimeTable::sum() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    float total = 0.0f;

    for (const auto& entry : entries)
        total += entry.second;

    return total;
}

} // namespace VantLib
