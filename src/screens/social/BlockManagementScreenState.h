#pragma once

#include "screens/social/BlockManagementScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The blocked-players list, opened from the general settings: fetches the list for a new view and
// unblocks players one by one, removing each row once the server agreed. Back to the general
// settings. GUI thread.
class BlockManagementScreenState : public ScreenController<BlockManagementScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* LIST_PATH = "user_relationships";
    static constexpr const char* RELATIONSHIP_TYPE = "relationship_type";
    static constexpr const char* LIST_TEXT = "msg_block_list";
    static constexpr const char* UNBLOCK_TEXT = "msg_block_unblock";
    static constexpr const char* UNBLOCKED_TEXT = "msg_user_unblocked";
    static constexpr float UNBLOCKED_SECONDS = 1.0f;

    static BlockManagementScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void getList();
    void unblock(engine::MenuItem* button);
    void getListCompletion(WebResponse* response);
    void unblockCompletion(WebResponse* response);

    int getPendingUnblockId() const { return pendingUnblockId_; }

  private:
    BlockManagementScreenState() : ScreenController(Reshow::ENABLED) {}
    void viewLoaded() override { getList(); }

    int pendingUnblockId_ = 0;
};

}  // namespace pool
