// The score's text form. A track is a run of rows of one channel:
//
//   track bass 16
//   00    A-2 02 .. ...      row, note, instrument, volume, effect
//   04-07 ... .. .. J37      the same cell on rows 4 to 7
//
// and a pattern gives each channel a comma-separated list of tracks, played one after the
// other and repeated to fill 64 rows. A reference may transpose (+N, -N semitones), delay
// (>N rows, what runs past the pattern's end is dropped) and set the volume of its notes (~V):
//
//   pattern 2
//   ch2 bass,bass-4,bass+3,bass-2
//   ch5 lead>3~20
#include "module/score.h"

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace tools {
namespace {

// ReadScore sizes rows to length when it meets the track line; rows that the text leaves out keep
// the empty default Cell.
struct Track {
    int length = 0;
    std::vector<Cell> rows;
};

// Being noreturn, this lets the parsing helpers carry on after a failed check without an else
// branch or a dummy return value.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw std::runtime_error("score line " + std::to_string(line) + ": " + what);
}

// On its own stoi stops at the first character that is not a digit and would take 12x as 12;
// comparing used with the full length rejects that. An empty string makes stoi throw, which is how
// a missing number on a track, speed or pattern line gets reported. The base is ten, so 08 reads
// as 8.
int Number(const std::string& text, int line) {
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        Fail(line, "not a number: " + text);
    }
    if (used != text.size()) Fail(line, "not a number: " + text);
    return value;
}

// Each name is two characters long, so half the position found is the semitone: A- is found at 18,
// which gives 9, and A-2 becomes 29h.
uint8_t ParseNote(const std::string& text, int line) {
    if (text == "...") return 255;
    if (text == "^^^") return 254;
    static const std::string names = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (text.size() != 3) Fail(line, "bad note " + text);
    const size_t at = names.find(text.substr(0, 2));
    // An odd position is a match across two neighbouring names, such as -C at 1, and not a note.
    if (at == std::string::npos || at % 2 != 0) Fail(line, "bad note " + text);
    const int octave = text[2] - '0';
    if (octave < 1 || octave > 7) Fail(line, "octave out of range: " + text);
    return static_cast<uint8_t>(octave << 4 | static_cast<int>(at / 2));
}

// Columns left as dots keep the defaults of Cell, which PackPattern tests to decide what it writes
// for a channel.
Cell ParseCell(std::istringstream& in, int line) {
    std::string note, instrument, volume, effect;
    if (!(in >> note >> instrument >> volume >> effect)) Fail(line, "a row needs four columns");
    Cell cell;
    cell.note = ParseNote(note, line);
    if (instrument != "..") cell.instrument = static_cast<uint8_t>(Number(instrument, line));
    if (volume != "..") {
        const int v = Number(volume, line);
        if (v < 0 || v > 64) Fail(line, "volume out of range");
        cell.volume = static_cast<uint8_t>(v);
    }
    if (effect != "...") {
        auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (effect.size() != 3 || effect[0] < 'A' || effect[0] > 'Z' || !hex(effect[1]) ||
            !hex(effect[2]))
            Fail(line, "bad effect " + effect);
        // Letters count from A = 1, which leaves 0 free to mean no effect: J37 becomes command 10
        // with info 37h.
        cell.command = static_cast<uint8_t>(effect[0] - 'A' + 1);
        cell.info = static_cast<uint8_t>(std::stoi(effect.substr(1), nullptr, 16));
    }
    return cell;
}

// Octave and semitone are joined into one count so that a shift carries across octaves: A-2 is 2 x
// 12 + 9 = 33, and four semitones down is 29, which is F-2 or 25h. The limits 12 and 95 are
// octaves 1 to 7, as in ParseNote. The codes 254 and 255 are not pitches and pass through.
uint8_t Transpose(uint8_t note, int semitones, int line) {
    if (note >= 254 || semitones == 0) return note;
    const int absolute = (note >> 4) * 12 + (note & 0x0F) + semitones;
    if (absolute < 12 || absolute >= 8 * 12) Fail(line, "transposed out of range");
    return static_cast<uint8_t>((absolute / 12) << 4 | absolute % 12);
}

// One reference "name+N>D~V" expanded to its rows.
std::vector<Cell> Expand(const std::string& reference, const std::map<std::string, Track>& tracks,
                         int line) {
    size_t end = reference.find_first_of("+->~");
    const std::string name = reference.substr(0, end);
    const auto found = tracks.find(name);
    if (found == tracks.end()) Fail(line, "no track " + name);
    int transpose = 0, delay = 0;
    std::optional<uint8_t> volume;
    // For lead>3~20 the first pass reads the 3 between the two marks and the second reads 20 up to
    // the end of the text, where next is npos and ends the loop. The marks may come in any order;
    // + and - set the same variable, so the last one wins and they do not add up.
    while (end != std::string::npos) {
        const char what = reference[end];
        const size_t next = reference.find_first_of("+->~", end + 1);
        const int value = Number(reference.substr(end + 1, next - end - 1), line);
        if (what == '+') transpose = value;
        if (what == '-') transpose = -value;
        if (what == '>') delay = value;
        if (what == '~') volume = static_cast<uint8_t>(value);
        end = next;
    }
    // The result keeps the track's own length: a delay of 3 on a 16-row track leaves rows 0 to 2
    // empty and drops the track's last three rows, even if another track follows in the list.
    std::vector<Cell> rows(found->second.rows.size());
    for (size_t i = 0; i + delay < rows.size(); ++i) {
        Cell cell = found->second.rows[i];
        cell.note = Transpose(cell.note, transpose, line);
        // Only cells that start a note take the reference's volume, in place of their own; cuts
        // and cells with just a volume or an effect stay as written.
        if (volume && cell.note != 255 && cell.note != 254) cell.volume = *volume;
        rows[i + static_cast<size_t>(delay)] = cell;
    }
    return rows;
}

}  // namespace

Score ReadScore(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);

    Score score;
    std::map<std::string, Track> tracks;
    Track* track = nullptr;
    Pattern* pattern = nullptr;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        // A comment is a word that begins with '#'; inside a word it is a sharp (G#3).
        for (size_t hash = text.find('#'); hash != std::string::npos;
             hash = text.find('#', hash + 1))
            if (hash == 0 || std::isspace(static_cast<unsigned char>(text[hash - 1]))) {
                text.resize(hash);
                break;
            }
        std::istringstream in(text);
        std::string word;
        if (!(in >> word)) continue;

        if (word == "title") {
            std::getline(in >> std::ws, score.title);
        } else if (word == "speed" || word == "tempo") {
            std::string value;
            in >> value;
            (word == "speed" ? score.speed : score.tempo) =
                static_cast<uint8_t>(Number(value, line));
        } else if (word == "track") {
            std::string name, length;
            in >> name >> length;
            // Map elements do not move when others are added, so the pointer stays valid while the
            // track's rows are read. Expand copies rows at once, so a track must be defined above
            // the patterns that use it.
            track = &tracks[name];
            track->length = Number(length, line);
            if (track->length <= 0 || ScoreRows % track->length != 0)
                Fail(line, "a track's length must divide 64");
            track->rows.assign(static_cast<size_t>(track->length), Cell{});
            // At most one of track and pattern is set, and that decides whether the lines that
            // follow are read as rows or as channels.
            pattern = nullptr;
        } else if (word == "pattern") {
            std::string number;
            in >> number;
            if (Number(number, line) != static_cast<int>(score.patterns.size()))
                Fail(line, "patterns must be numbered in order from 0");
            // Adding a pattern may move the earlier ones in memory, so the pointer is taken anew
            // here, the one place where the vector grows. Channels without a line of their own
            // stay empty.
            pattern = &score.patterns.emplace_back();
            track = nullptr;
        } else if (word == "order") {
            std::string number;
            // Further order lines append to the list. WriteS3m, not this loop, checks that the
            // patterns named exist.
            while (in >> number)
                score.orders.push_back(static_cast<uint8_t>(Number(number, line)));
            track = nullptr;
            pattern = nullptr;
        } else if (pattern != nullptr && word.size() == 3 && word.starts_with("ch")) {
            const int channel = word[2] - '0';
            if (channel < 0 || channel >= ScoreChannels) Fail(line, "no channel " + word);
            std::string list;
            in >> list;
            std::vector<Cell> rows;
            std::istringstream references(list);
            for (std::string reference; std::getline(references, reference, ',');) {
                const std::vector<Cell> part = Expand(reference, tracks, line);
                rows.insert(rows.end(), part.begin(), part.end());
            }
            // The test for empty comes first, as it keeps the remainder from dividing by zero.
            // Four 16-row tracks fill the pattern once and a single one plays four times, but
            // three add up to 48 and are refused.
            if (rows.empty() || ScoreRows % rows.size() != 0)
                Fail(line, "a channel's tracks must add up to a length that divides 64");
            for (int r = 0; r < ScoreRows; ++r)
                (*pattern)[static_cast<size_t>(r)][static_cast<size_t>(channel)] =
                    rows[static_cast<size_t>(r) % rows.size()];
        } else if (track != nullptr) {
            const size_t dash = word.find('-');
            // Without a dash, substr takes the whole word and the range is that single row; 04-07
            // gives 4 and 7, both included.
            const int first = Number(word.substr(0, dash), line);
            const int last =
                dash == std::string::npos ? first : Number(word.substr(dash + 1), line);
            if (first < 0 || last < first || last >= track->length)
                Fail(line, "row outside the track");
            const Cell cell = ParseCell(in, line);
            // A later line overwrites the whole cell, so a range can be set first and single rows
            // in it changed below.
            for (int r = first; r <= last; ++r)
                track->rows[static_cast<size_t>(r)] = cell;
        } else {
            Fail(line, "unexpected " + word);
        }
    }
    return score;
}

}  // namespace tools
