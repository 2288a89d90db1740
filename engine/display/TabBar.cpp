/*
 * Lays out a row of equal-width tabs over a background rectangle and recolours them when the
 * selection changes. The constructor makes one box and one label per tab and stores both at the
 * tab's position, so paint() can walk the two lists with one index. selected_ and the listener
 * count tabs from 1, and 1 is subtracted only where a vector is read. A tap runs setSelected first
 * and the listener second, so the listener already sees the new selection.
 */
#include "engine/display/TabBar.h"

#include "engine/display/Display.h"

namespace engine {

TabBar::TabBar(std::vector<TabButton> tabs, const TabBarOptions& options, int selected)
    : tabs_(std::move(tabs)), o_(options) {
    Rect& back = newRect(*this, o_.width / 2, o_.height / 2, o_.width, o_.height);
    back.fill = Paint::solid(o_.background);
    // A bar 320 wide with 4 tabs gives each 80, with the tab centres at 40, 120, 200 and 280.
    const double each = tabs_.empty() ? 0 : o_.width / static_cast<double>(tabs_.size());
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const double middle = each * (static_cast<double>(i) + 0.5);
        // The box is 2 units narrower than its share, so a strip of the back rectangle separates
        // neighbouring tabs.
        Rect& box = newRect(*this, middle, o_.height / 2, each - 2, o_.height - 2);
        box.id = "tab_" + tabs_[i].id;
        const int index = static_cast<int>(i) + 1;
        box.onTap([this, index](const TapEvent&) {
            setSelected(index);
            if (select_) {
                SelectListener fn = select_;  // the listener may remove the bar
                fn(index, tabs_[static_cast<size_t>(index - 1)].id);
            }
            return true;
        });
        boxes_.push_back(&box);
        Text& t =
            newText(*this, tabs_[i].label, middle, o_.height / 2, o_.font, o_.fontSize, 0, TextAlign::Center);
        labels_.push_back(&t);
    }
    // With no tabs this still yields 1, which is why selectedId() tests for an empty list before
    // it indexes.
    selected_ = selected >= 1 && selected <= static_cast<int>(tabs_.size()) ? selected : 1;
    paint();
}

const std::string& TabBar::selectedId() const {
    // Static, because the function returns a reference that has to outlive the call.
    static const std::string kNone;
    return tabs_.empty() ? kNone : tabs_[static_cast<size_t>(selected_ - 1)].id;
}

void TabBar::setSelected(int index) {
    if (index < 1 || index > static_cast<int>(tabs_.size())) return;
    selected_ = index;
    paint();
}

void TabBar::paint() {
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const bool on = static_cast<int>(i) + 1 == selected_;
        boxes_[i]->fill = on ? Paint::solid(o_.selectedFill) : Paint::solid(o_.background);
        labels_[i]->fill = Paint::solid(on ? o_.selectedLabel : o_.label);
    }
}

TabBar& newTabBar(Group& parent, double x, double y, std::vector<TabButton> tabs,
                  const TabBarOptions& options, int selected) {
    TabBar& bar = parent.insert(std::make_unique<TabBar>(std::move(tabs), options, selected));
    bar.x = x, bar.y = y;
    return bar;
}

}  // namespace engine
