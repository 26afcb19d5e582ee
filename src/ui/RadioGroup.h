#pragma once

#include <set>
#include <vector>

#include "core/Observer.h"
#include "engine/base/Ref.h"

namespace pool {

class QMCheckBox;

// Ties check boxes together so that only the last one checked stays checked; the checked box is
// disabled so that it cannot be tapped off. After each change it dispatches
// "radiogroup_status_changed" with a list of boxes, valid only during the dispatch: the box just
// checked, then every box this change unchecked. The group does not retain its boxes: the screen
// that owns the group and its boxes calls cleanup() before they go. GUI thread.
class RadioGroup : public engine::Ref, public Observer {
  public:
    static constexpr const char* STATUS_CHANGED = "radiogroup_status_changed";
    using ChangedBoxes = std::vector<QMCheckBox*>;

    static RadioGroup* create();  // autoreleased
    ~RadioGroup() override;

    // Adding neither checks, unchecks nor disables anything.
    void addButton(QMCheckBox* box);
    void removeButton(QMCheckBox* box);
    bool contains(QMCheckBox* box) const;
    // The checked box always stays disabled.
    void setEnabled(bool enabled);
    void statusChanged(QMCheckBox* box);
    // Stops listening and forgets the boxes.
    void cleanup();

  protected:
    RadioGroup();

  private:
    std::set<QMCheckBox*> boxes_;
};

}  // namespace pool
