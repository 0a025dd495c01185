#pragma once
// Work done ahead: results made one after the other on one thread of their own while the program
// does other things, each taken once by the key it was asked for under. The thread ends when
// nothing is left to make and starts again with the next request.

#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {

template <typename Key, typename Result>
class MadeAhead {
public:
    // Begins to make the result of key with make. Nothing when key was asked for already and not
    // yet taken, or when the system refuses the thread (the caller then makes it when it needs it).
    void Start(const Key& key, std::function<Result()> make) {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_results.count(key) != 0) return;
        std::packaged_task<Result()> task(std::move(make));
        auto future = task.get_future();
        if (!m_working) {
            try {
                std::thread([this] { Work(); }).detach();
            } catch (const std::system_error&) {
                return;
            }
            m_working = true;
        }
        m_queue.push_back(std::move(task));
        m_results.emplace(key, std::move(future));
    }

    // The result made for key (waited for when it is not made yet), once; nothing when none was
    // asked for.
    std::optional<Result> Take(const Key& key) {
        std::future<Result> made;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            const auto found = m_results.find(key);
            if (found == m_results.end()) return std::nullopt;
            made = std::move(found->second);
            m_results.erase(found);
        }
        return made.get();
    }

private:
    void Work() {
        for (;;) {
            std::unique_lock<std::mutex> hold(m_lock);
            if (m_queue.empty()) {
                m_working = false;
                return;
            }
            std::packaged_task<Result()> next = std::move(m_queue.front());
            m_queue.pop_front();
            hold.unlock();
            next();
        }
    }

    std::mutex m_lock;
    std::map<Key, std::future<Result>> m_results;
    std::deque<std::packaged_task<Result()>> m_queue;
    bool m_working = false;
};

}  // namespace platform
