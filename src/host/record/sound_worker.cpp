// The worker takes the blocks in the order the machine sent them and makes on the output the
// call the machine made.
#include "host/record/sound_worker.h"

#include <algorithm>

namespace host {

// worker_ is declared last in the class, so everything Work uses is built before the thread
// starts, and the output's opening failure is read before the worker can touch it.
SoundWorker::SoundWorker(std::unique_ptr<Recorder> output)
    : output_(std::move(output)), failure_(output_->Failure()), worker_([this] { Work(); }) {}

SoundWorker::~SoundWorker() {
    Finish();
}

void SoundWorker::Queue(Call call, const AudioBlock& block) {
    Item item;
    item.call = call;
    item.samples.assign(block.samples, block.samples + 2 * block.frames);
    item.rate_millihertz = block.rate_millihertz;
    item.time = block.time;
    handed_.store(block.time, std::memory_order_relaxed);
    Hand(std::move(item));
}

// Travels in the same queue as the blocks, so the output sees the cut in its place between them.
void SoundWorker::TakeCut(pc::Time at, pc::Time length) {
    Item item;
    item.call = Call::Cut;
    item.time = at;
    item.length = length;
    Hand(std::move(item));
}

void SoundWorker::Hand(Item item) {
    batch_.push_back(std::move(item));
    if (batch_.size() == kBatch) HandOver();
}

void SoundWorker::HandOver() {
    if (batch_.empty()) return;
    batches_.Push(std::move(batch_));
    // A moved-from vector has no promised contents; clearing it makes the count to kBatch start
    // from zero.
    batch_.clear();
}

void SoundWorker::Work() {
    while (std::optional<std::vector<Item>> batch = batches_.Take()) {
        for (Item& item : *batch) {
            if (item.call == Call::Cut) {
                output_->TakeCut(item.time, item.length);
                continue;
            }
            AudioBlock block;
            block.samples = item.samples.data();
            block.frames = item.samples.size() / 2;
            block.rate_millihertz = item.rate_millihertz;
            block.time = item.time;
            if (item.call == Call::Take) {
                output_->TakeSamples(block);
            } else {
                output_->SkipSamples(block);
            }
            written_.store(item.time, std::memory_order_relaxed);
        }
        // Asked once a batch. The loop goes on taking batches after a failure, so the queue keeps
        // emptying and the machine is not left waiting on it.
        NoteFailure();
    }
}

void SoundWorker::NoteFailure() {
    std::string failure = output_->Failure();
    if (failure.empty()) return;
    std::lock_guard lock(failure_mutex_);
    if (failure_.empty()) failure_ = std::move(failure);
}

// The order matters: the part-filled batch goes in before the queue closes, and the join comes
// before output_ is finished here, so two threads never use it at once. The destructor's repeat
// call returns at once.
void SoundWorker::Finish() {
    if (finished_) return;
    finished_ = true;
    HandOver();
    batches_.Close();
    worker_.join();
    output_->Finish();
    NoteFailure();
}

std::string SoundWorker::Failure() const {
    std::lock_guard lock(failure_mutex_);
    return failure_;
}

pc::Time SoundWorker::Behind() const {
    const pc::Time handed = handed_.load(std::memory_order_relaxed);
    // The min holds the result at 0 should written_ read later than handed_: 500 handed and 520
    // written give 500 - 500.
    return handed - std::min(handed, written_.load(std::memory_order_relaxed));
}

std::optional<Recorder::Written> SoundWorker::Wrote() const {
    // Until Finish has joined the worker, output_ belongs to that thread and is not asked.
    if (!finished_) return std::nullopt;
    return output_->Wrote();
}

}  // namespace host
