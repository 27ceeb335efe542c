// The closing screens: three screens of text in the built-in font, each faded in from black
// and out again over the title picture's palette, with a pause of three seconds between.
#pragma once

namespace intro {

// Paces itself by the retrace bit and timed waits; the frame timer is gone by now.
void RunClosingScreens();

}  // namespace intro
