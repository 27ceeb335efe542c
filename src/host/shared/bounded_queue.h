// Items handed from one thread to others through a queue of a fixed size: the side that
// gives waits while it is full, so a slow worker holds the machine back rather than letting
// memory grow, and the side that takes waits while it is empty.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace host {

template <typename T>
class BoundedQueue {
  public:
    explicit BoundedQueue(size_t capacity) : capacity_(capacity) {}

    // Waits for room, then queues `item`; false, with `item` dropped, once closed or stopped.
    bool Push(T item) {
        {
            std::unique_lock lock(mutex_);
            room_.wait(lock, [this] { return items_.size() < capacity_ || closed_ || stopped_; });
            if (closed_ || stopped_) return false;
            items_.push_back(std::move(item));
        }
        ready_.notify_one();
        return true;
    }

    // Waits for an item and takes the oldest; none once the queue is closed and empty, or
    // stopped.
    std::optional<T> Take() {
        std::optional<T> item;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !items_.empty() || closed_ || stopped_; });
            if (items_.empty() || stopped_) return std::nullopt;
            item.emplace(std::move(items_.front()));
            items_.pop_front();
        }
        room_.notify_one();
        return item;
    }

    // Waits for an item, then takes every one queued, oldest first; none once the queue is
    // closed and empty, or stopped.
    std::vector<T> TakeAll() {
        std::vector<T> items;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !items_.empty() || closed_ || stopped_; });
            if (stopped_) return items;
            items.reserve(items_.size());
            for (T& item : items_)
                items.push_back(std::move(item));
            items_.clear();
        }
        room_.notify_all();
        return items;
    }

    // No more items will come: takers still take what is queued, then none; a push fails.
    void Close() { End(closed_); }
    // Ends every wait at once: pushes fail and takers take none, whatever is still queued.
    void Stop() { End(stopped_); }

  private:
    void End(bool& flag) {
        {
            std::lock_guard lock(mutex_);
            flag = true;
        }
        room_.notify_all();
        ready_.notify_all();
    }

    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable room_, ready_;
    std::deque<T> items_;
    bool closed_ = false;
    bool stopped_ = false;
};

}  // namespace host
