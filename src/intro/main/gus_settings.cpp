// The console dialogue. Each answer is one key, taken as it comes: a letter as the port digit
// gives a port outside 2x0h, and an unknown IRQ key leaves the IRQ at 0.
#include "intro/main/gus_settings.h"

#include <string_view>

#include "pc/platform.h"

namespace intro {

bool GusPresent = false;
uint16_t GusPort = 0;
uint16_t GusIrq = 0;

namespace {

void Write(std::string_view text) {
    pc::DosWrite(pc::StandardOutput, text);
}
void WriteKey(uint8_t key) {
    const auto c = static_cast<char>(key);
    Write(std::string_view(&c, 1));
}
void EndLine() {
    Write("\r\n");
}
// The key's code as the byte DOS returns: a code of 80h or above must not turn negative in the
// port's arithmetic.
uint8_t ReadKey() {
    return pc::DosReadKeyNoEcho();
}

uint8_t UpCase(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace

void AskGusSettings() {
    Write("Gus? (Y/n) ");
    const uint8_t answer = UpCase(ReadKey());
    WriteKey(answer);
    EndLine();
    if (answer == 'N') return;

    Write("Adr? (2?0h) ");
    const uint8_t digit = ReadKey();
    WriteKey(digit);
    EndLine();
    GusPort = static_cast<uint16_t>(0x200 + static_cast<uint16_t>(digit - 0x30) * 16);

    Write("Irq? (2,3,5,7,11,12,15) ");
    uint8_t key = ReadKey();
    switch (key) {
        case '2':
        case '3':
        case '5':
        case '7':
            GusIrq = static_cast<uint16_t>(key - '0');
            break;
        case '1':
            WriteKey(key);
            key = ReadKey();
            GusIrq = key == '2' ? 12 : key == '5' ? 15 : 11;
            break;
        default:
            break;
    }
    WriteKey(key);
    GusPresent = true;
}

}  // namespace intro
