/*
 * Converts a batch of numbered items on several threads while printing each result on the calling
 * thread in strict index order. Workers take the next index from a shared atomic counter and store
 * each report in its slot in Reports. The caller takes slots 0, 1, 2… in turn and blocks until
 * each one is filled. With one job or one item, or when no thread can be started, a plain loop on
 * the calling thread does the work.
 */
#include "tools/ordered_batch.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {
class Reports {
  public:
    explicit Reports(std::size_t count) : m_reports(count) {}

    void Put(std::size_t i, ConversionReport report) {
        {
            std::lock_guard lock(m_mutex);
            m_reports[i] = std::move(report);
        }
        m_ready.notify_one();
    }

    ConversionReport Take(std::size_t i) {
        std::unique_lock lock(m_mutex);
        // Waits only for slot i, so a later report that finishes first stays stored until the
        // caller reaches it. The slot is reset after the move, so each report is taken once.
        m_ready.wait(lock, [&] { return m_reports[i].has_value(); });
        ConversionReport report = std::move(*m_reports[i]);
        m_reports[i].reset();
        return report;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::optional<ConversionReport>> m_reports;
};
}  // namespace

bool RunOrderedBatch(
    std::size_t count, unsigned jobs,
    const std::function<ConversionReport(std::size_t, ConversionBuffers&)>& convert,
    const std::function<void(std::size_t, const ConversionReport&)>& print) {
    bool allWritten = true;
    if (jobs <= 1 || count <= 1) {
        ConversionBuffers buffers;
        for (std::size_t i = 0; i < count; ++i) {
            const ConversionReport report = convert(i, buffers);
            print(i, report);
            allWritten = allWritten && report.written;
        }
        return allWritten;
    }

    Reports reports(count);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        ConversionBuffers buffers;
        // fetch_add hands each index to exactly one thread. With count 3 and two threads, the
        // indices 0, 1 and 2 go out once each, and the next values, 3 and 4, end both loops.
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            reports.Put(i, convert(i, buffers));
        }
    };
    std::vector<std::jthread> threads;
    const std::size_t wanted = std::min<std::size_t>(jobs, count);
    for (std::size_t t = 0; t < wanted; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads already started carry the batch
        }
    }
    // Passing jobs 1 takes the sequential branch above, so the batch still runs in full.
    if (threads.empty()) return RunOrderedBatch(count, 1, convert, print);
    for (std::size_t i = 0; i < count; ++i) {
        const ConversionReport report = reports.Take(i);
        print(i, report);
        allWritten = allWritten && report.written;
    }
    return allWritten;
}
