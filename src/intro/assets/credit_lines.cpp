// The credit lines as length-prefixed texts, the length byte counted from the literal.
#include "intro/assets/credit_lines.h"

#include "intro/display/text_writer.h"

namespace intro {
namespace {

constexpr auto Line1 = LengthPrefixed("       a kelvandor production*");
constexpr auto Line2 = LengthPrefixed("  coded by tormlek and quorbelin*");
constexpr auto Line3 = LengthPrefixed("          music by dravo*");
constexpr auto Line4 = LengthPrefixed("          graphics by plemt*");
constexpr auto Line5 = LengthPrefixed("          *");

}  // namespace

const std::array<const uint8_t*, CreditLineCount> CreditLines = {
    Line1.data(), Line2.data(), Line3.data(), Line4.data(), Line5.data()};

}  // namespace intro
