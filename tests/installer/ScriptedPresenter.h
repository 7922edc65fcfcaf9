#pragma once

#include "installer/MessagePresenter.h"

#include <functional>
#include <vector>

namespace tovi::test
{

/** Answers the installer's boxes from a script of button texts, one per box in order, and keeps a
    record of every box. A box without a scripted answer (or whose buttons lack it) answers as if
    closed: its last button. */
class ScriptedPresenter : public MessagePresenter
{
public:
    int show (const Box& box) override
    {
        auto index = box.buttons.size() - 1;

        if (! answers.isEmpty())
        {
            if (const auto scripted = box.buttons.indexOf (answers[0]); scripted >= 0)
                index = scripted;

            answers.remove (0);
        }

        boxes.push_back (box);

        if (onShow)
            onShow (box, index);

        return index;
    }

    juce::StringArray answers;
    std::vector<Box> boxes;
    std::function<void (const Box&, int answer)> onShow;
};

} // namespace tovi::test
