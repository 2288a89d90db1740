#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Paint.h"

namespace engine {

struct TabBarOptions {
    double width = 0, height = 0;  // the whole bar; its tabs share the width equally
    std::string font = "system";
    double fontSize = 22;
    Color background{0.12f, 0.12f, 0.14f, 1};
    Color selectedFill{0.3f, 0.32f, 0.4f, 1};
    Color label{0.75f, 0.75f, 0.78f, 1};
    Color selectedLabel{1, 1, 1, 1};
};

struct TabButton {
    std::string id;
    std::string label;
};

// A row of tabs, one of them selected (the developer console's pages). A tap on a tab selects it and
// tells the listener, also when it was selected already (a second tap may mean "again"). The bar is
// a group whose origin is its top-left corner. Each tab's box has the id "tab_" + the tab's id.
class TabBar : public Group {
  public:
    using SelectListener = std::function<void(int index, const std::string& id)>;  // index from 1

    TabBar(std::vector<TabButton> tabs, const TabBarOptions& options, int selected = 1);

    int selected() const { return selected_; }
    const std::string& selectedId() const;
    void setSelected(int index);  // no event; out of range is ignored
    void onSelect(SelectListener fn) { select_ = std::move(fn); }
    size_t tabCount() const { return tabs_.size(); }

  private:
    void paint();
    std::vector<TabButton> tabs_;
    TabBarOptions o_;
    std::vector<DisplayObject*> boxes_, labels_;
    int selected_ = 1;
    SelectListener select_;
};

TabBar& newTabBar(Group& parent, double x, double y, std::vector<TabButton> tabs,
                  const TabBarOptions& options, int selected = 1);

}  // namespace engine
