#include "screens/menu/ReportScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/LeagueMatchesScreenState.h"

namespace pool {

ReportScreenState* ReportScreenState::getInstance() {
    static ReportScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReportScreenState(); });
}

ReportScreenState::ReportScreenState() : LeastFormState("main_menu", "Main menu") {}

ScreenState* ReportScreenState::leadOn() {
    return LeagueMatchesScreenState::getInstance();
}

}  // namespace pool
