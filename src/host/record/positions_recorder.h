// --positions FILE: one CSV line per frame that says where the show and its music are: the
// frame's number, its virtual time in seconds, the effect it belongs to, and the music
// player's order index, pattern, row and tick, as the player last reported them. The song
// columns stay empty until the player has read its first row, and for a PC without a card.
#pragma once

#include <optional>
#include <string>

#include "host/record/line_file.h"
#include "host/record/recorder.h"

namespace host {

class PositionsRecorder : public Recorder {
  public:
    // Creates the file when missing and locks it at once, Failure() saying why it could not;
    // what it held stays until the first frame's row, which comes with the header line. "-":
    // standard output, whose failures the run finds as it does those of the --hash lines. A
    // file that fills ends at its last whole row.
    explicit PositionsRecorder(const std::string& path);

    void TakeFrame(const pc::Frame& frame) override;
    void TakeSamples(const AudioBlock&) override {}
    void TakeEffectMark(std::string_view name, bool begin, uint64_t frame) override;
    void TakeSongPosition(const pc::SongPosition& position) override;
    void Finish() override;
    std::string Failure() const override { return file_.Failure(); }

  private:
    LineFile file_;
    bool header_written_ = false;
    std::string effect_;
    std::optional<pc::SongPosition> position_;
};

}  // namespace host
