/*
 * Records a like and moves the prompt on. recordLike() posts it with the refetch as handler, marks
 * it through LikeHelper and opens the page; it touches no dialog, so the fan page can use it,
 * while like() also closes the prompt.
 */
#include "screens/menu/LikeScreenState.h"

#include <json/value.h>

#include "core/Singleton.h"
#include "net/Facebook.h"
#include "net/ServerRequest.h"
#include "net/platform/LikeHelper.h"
#include "screens/menu/ReportScreenState.h"

namespace pool {

LikeScreenState* LikeScreenState::getInstance() {
    static LikeScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LikeScreenState(); });
}

void LikeScreenState::recordLike() {
    ServerRequest::requestServer(LIKE_PATH, Json::Value(), ServerRequest::Method::POST, refetchCountedState());
    LikeHelper::liked();
    Facebook::getInstance()->openAppPage();
}

ScreenState* LikeScreenState::like() {
    recordLike();
    closeDialog();
    return ReportScreenState::getInstance();
}

}  // namespace pool
