#include "effects/scroller.h"

namespace velquint {

void BuildWobbleTable(ScrollerState& /*scroller*/) {}

void FetchScrollerFont(ScrollerState& /*scroller*/) {}

void ScrollerStep(ScrollerState& /*scroller*/, Screen& /*screen*/) {}

}  // namespace velquint
