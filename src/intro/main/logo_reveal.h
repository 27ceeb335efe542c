// The logo reveal: the title picture fades in behind a soft band that sweeps left and right
// over rows 60 to 84, lowering the colours under it, which lights the hidden line there.
// After five passes everything but the logo fades away.
#pragma once

#include <cstdint>

namespace intro {

// The band's block: 28 columns of rows 60 to 84, left edge at column x (0 to 292).
constexpr int BlockWidth = 28;
constexpr int BlockTop = 60;
constexpr int BlockRows = 25;

// Every pixel of the block one less, or one more, modulo 256.
void LowerBlock(int x);
void RaiseBlock(int x);

// Expects Mode 13h and FrameCallback = CountFrame. A key pressed during a rightward sweep
// ends it after that frame, the key left unread.
void RunLogoReveal();

}  // namespace intro
