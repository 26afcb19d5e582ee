#include "table/Guideline.h"

namespace pool {

Guideline* Guideline::createGuideline(int type) {
    if (type != STANDARD && type != EXTENDED && type != TWO_BALL && type != REBOUND)
        return nullptr;
    Guideline* guideline = new Guideline(type);
    return guideline;
}

// The geometry of each kind is drawn by the guideline classes that grow from here; until then a
// guideline holds its place in the view and draws nothing.
void Guideline::draw(const Match*, cpVect, const Cue*, float) {}

void Guideline::clearGuideline() {
    removeAllChildren();
}

}  // namespace pool
