#include "objects/cherry.h"

#include "platform/draw/canvas.h"

// Within the 40-pixel circle the cherry is eaten from: two berries low down, their stalks
// rising to a bar, a leaf on top.
void Cherry::draw(Canvas& canvas) const {
    canvas.fill_rect(x - 10, y - 4, 3, 18, STALK);
    canvas.fill_rect(x + 7, y - 6, 3, 20, STALK);
    canvas.fill_rect(x - 10, y + 12, 20, 3, STALK);
    canvas.fill_circle(x + 6, y + 17, 5, STALK);
    canvas.fill_circle(x - 9, y - 9, 9, BERRY);
    canvas.fill_circle(x + 8, y - 11, 9, BERRY);
    canvas.fill_circle(x - 12, y - 6, 2.5F, SHINE);
    canvas.fill_circle(x + 5, y - 8, 2.5F, SHINE);
}
