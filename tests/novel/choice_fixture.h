// A message window with the choice-menu layout constants set, and ways to find its choice items
// and click at a point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "novel/choice_item.h"
#include "novel/image_choice_item.h"
#include "window_fixture.h"

class ChoiceTest : public WindowTest {
  protected:
    ChoiceTest() {
        std::int32_t* c = layout_.words;
        c[13] = 240;  // choice text colour
        c[14] = 230;
        c[15] = 220;
        c[37] = 200;  // a new menu's position
        c[38] = 150;
        c[39] = 10;  // step from one choice to the next
        c[40] = 40;
        c[41] = 200;  // hit rectangle, centred
        c[42] = 31;
        c[43] = 400;  // largest and smallest x, y
        c[44] = 50;
        c[45] = 420;
        c[46] = 100;
    }

    // The live choice items of the window, by entry index.
    static std::vector<ChoiceItem*> Items(const MessageWindow* window) {
        std::vector<ChoiceItem*> items;
        for (Task* t = window->NextInList(); t && t->Depth() > window->Depth();
             t = t->NextInList()) {
            auto* item = dynamic_cast<ChoiceItem*>(t);
            if (item && item->IsAlive()) items.push_back(item);
        }
        std::sort(items.begin(), items.end(),
                  [](ChoiceItem* a, ChoiceItem* b) { return a->Index() < b->Index(); });
        return items;
    }

    // Opens the story and runs it to the menu or map it yields.
    TimedVoiceWindow* Show(const std::string& story) {
        TimedVoiceWindow* window = Open(story);
        if (window) Step(2);
        return window;
    }

    void PointAt(int x, int y) {
        MoveTo(x, y);
        Step();
    }
    void ClickAt(int x, int y) {
        MoveTo(x, y);
        Button(0, true);
        Step();
        Button(0, false);
        Step();
    }
};
