#pragma once
// The program's own colours. Its windows are drawn on white and light artwork,
// so they keep a light palette whatever colour scheme the desktop has: under a
// dark scheme the desktop's palette would give light text on the light note page.

class QPalette;

namespace platform {

// Black text on white edit fields and light grey window grounds, the ordinary
// light scheme, for all colour groups.
QPalette LightPalette();

} // namespace platform
