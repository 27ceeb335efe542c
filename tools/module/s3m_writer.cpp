// S3M layout: the 96-byte header, the order list, the parapointers, then the instrument
// headers, the packed patterns and the sample data, each on a 16-byte paragraph.
#include "module/s3m_writer.h"

#include <stdexcept>
#include <string>

namespace tools {
namespace {

// The player copies this much of the module into its working copy; everything it reads at
// play time (all but the sample data) must lie inside it.
constexpr size_t PlayerCopyLength = 21248;
// The player reads sample parapointers as 16-bit paragraph offsets within the first 64 KB.
constexpr size_t SampleStartLimit = 65536;
// Octave-0 periods need a C2Spd above this to fit 16 bits.
constexpr uint32_t LowestC2Spd = 3496;

class Bytes {
  public:
    size_t Size() const { return bytes_.size(); }
    void Byte(uint8_t b) { bytes_.push_back(b); }
    void Word(uint16_t w) {
        Byte(static_cast<uint8_t>(w));
        Byte(static_cast<uint8_t>(w >> 8));
    }
    void Dword(uint32_t d) {
        Word(static_cast<uint16_t>(d));
        Word(static_cast<uint16_t>(d >> 16));
    }
    void Text(const std::string& text, size_t width) {
        for (size_t i = 0; i < width; ++i)
            Byte(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    void PadTo(size_t size) {
        while (Size() < size)
            Byte(0);
    }
    uint16_t Paragraph() {
        PadTo((Size() + 15) / 16 * 16);
        return static_cast<uint16_t>(Size() / 16);
    }
    void PutWord(size_t at, uint16_t w) {
        bytes_[at] = static_cast<uint8_t>(w);
        bytes_[at + 1] = static_cast<uint8_t>(w >> 8);
    }
    void Append(const std::vector<uint8_t>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> PackPattern(const Pattern& pattern) {
    Bytes out;
    out.Word(0);  // packed length, filled in below
    for (const Row& row : pattern) {
        for (int channel = 0; channel < ScoreChannels; ++channel) {
            const Cell& cell = row[static_cast<size_t>(channel)];
            uint8_t what = static_cast<uint8_t>(channel);
            if (cell.note != 255 || cell.instrument != 0) what |= 0x20;
            if (cell.volume != 255) what |= 0x40;
            if (cell.command != 0) what |= 0x80;
            if (what == channel) continue;
            out.Byte(what);
            if (what & 0x20) {
                out.Byte(cell.note);
                out.Byte(cell.instrument);
            }
            if (what & 0x40) out.Byte(cell.volume);
            if (what & 0x80) {
                out.Byte(cell.command);
                out.Byte(cell.info);
            }
        }
        out.Byte(0);
    }
    std::vector<uint8_t> bytes = out.Take();
    bytes[0] = static_cast<uint8_t>(bytes.size());
    bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
    return bytes;
}

void Check(bool rule, const std::string& what) {
    if (!rule) throw std::runtime_error("module: " + what);
}

// The player lays the samples out back to back in card memory, and the card reads one byte
// past where a voice plays: a stopped one-shot keeps sounding the byte at its end, and a loop
// interpolates from its last byte towards the byte after its end. Both bytes are checked in
// that layout, which is all the card holds; nothing is known past the last sample.
void CheckSampleEdges(const std::vector<Sample>& samples) {
    std::vector<uint8_t> card;
    for (const Sample& s : samples)
        card.insert(card.end(), s.data.begin(), s.data.end());
    size_t start = 0;
    for (const Sample& s : samples) {
        const size_t after = start + (s.loops ? s.loop_end : s.data.size());
        if (s.loops) {
            Check(after < card.size() && card[after] == card[start + s.loop_begin],
                  s.name + ": the byte after its loop end must be its loop's first byte");
        } else if (!s.data.empty()) {
            Check(after < card.size() && card[after] == 0x80,
                  s.name + ": a one-shot must be followed by a silent byte (80h)");
        }
        start += s.data.size();
    }
}

}  // namespace

std::vector<uint8_t> WriteS3m(const Score& score, const std::vector<Sample>& samples) {
    Check(!samples.empty() && samples[0].data.size() == 24 && samples[0].loops &&
              samples[0].loop_begin == 4 && samples[0].loop_end == 24,
          "the first instrument must be 24 bytes looping from 4 to 24 (the player patches its "
          "loop end in card memory)");
    for (const Sample& s : samples) {
        Check(s.data.size() < 65536, s.name + " is longer than 64 KB");
        Check(s.c2spd >= LowestC2Spd && s.c2spd < 65536, s.name + ": C2Spd out of range");
        Check(!s.loops || (s.loop_begin < s.loop_end && s.loop_end <= s.data.size()),
              s.name + ": loop outside the sample");
    }
    CheckSampleEdges(samples);
    for (const uint8_t order : score.orders)
        Check(order < score.patterns.size(), "order names a missing pattern");
    for (const Pattern& pattern : score.patterns)
        for (const Row& row : pattern)
            for (const Cell& cell : row)
                Check(cell.instrument <= samples.size(), "a cell names a missing instrument");

    std::vector<uint8_t> orders = score.orders;
    orders.push_back(255);
    if (orders.size() % 2 != 0) orders.push_back(255);  // the format keeps the list even

    Bytes out;
    out.Text(score.title, 28);
    out.Byte(0x1A);
    out.Byte(16);  // type: S3M module
    out.Word(0);
    out.Word(static_cast<uint16_t>(orders.size()));
    out.Word(static_cast<uint16_t>(samples.size()));
    out.Word(static_cast<uint16_t>(score.patterns.size()));
    out.Word(0);       // flags
    out.Word(0x1320);  // made as by Scream Tracker 3.20
    out.Word(2);       // unsigned samples
    out.Text("SCRM", 4);
    out.Byte(64);  // global volume
    out.Byte(score.speed);
    out.Byte(score.tempo);
    out.Byte(0x30);  // master volume, mono
    out.Byte(0);
    out.Byte(0);
    out.PadTo(0x40);
    // Channels: left 1, right 1, left 2, ... for the six played, the rest unused.
    const uint8_t channels[ScoreChannels] = {0, 8, 1, 9, 2, 10};
    for (int c = 0; c < 32; ++c)
        out.Byte(c < ScoreChannels ? channels[c] : 255);
    out.Append(orders);

    const size_t instrument_pointers = out.Size();
    for (size_t i = 0; i < samples.size() + score.patterns.size(); ++i)
        out.Word(0);

    std::vector<size_t> sample_pointers;
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        out.PutWord(instrument_pointers + 2 * i, out.Paragraph());
        const size_t header = out.Size();
        out.Byte(1);
        out.Text(s.name.substr(0, 12), 12);
        out.Byte(0);
        sample_pointers.push_back(out.Size());
        out.Word(0);  // sample parapointer, filled in below
        out.Dword(static_cast<uint32_t>(s.data.size()));
        out.Dword(s.loop_begin);
        out.Dword(s.loop_end);
        out.Byte(s.volume);
        out.Byte(0);
        out.Byte(0);
        out.Byte(s.loops ? 1 : 0);
        out.Dword(s.c2spd);
        out.PadTo(header + 0x30);
        out.Text(s.name, 28);
        out.Text("SCRS", 4);
    }
    for (size_t p = 0; p < score.patterns.size(); ++p) {
        out.PutWord(instrument_pointers + 2 * (samples.size() + p), out.Paragraph());
        out.Append(PackPattern(score.patterns[p]));
    }
    Check(out.Size() <= PlayerCopyLength,
          "header, instruments and patterns take " + std::to_string(out.Size()) +
              " bytes, more than the player's copy of " + std::to_string(PlayerCopyLength));

    for (size_t i = 0; i < samples.size(); ++i) {
        const uint16_t paragraph = out.Paragraph();
        Check(out.Size() < SampleStartLimit, samples[i].name + " starts beyond 64 KB");
        out.PutWord(sample_pointers[i], paragraph);
        out.Append(samples[i].data);
    }
    return out.Take();
}

}  // namespace tools
