#include "photometrics/parallel_ranges.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

namespace qv {
namespace {

// Set on a thread while it runs ranges of a job: a call from inside a range runs inline.
thread_local bool tInRange = false;

struct Job {
    std::size_t count = 0, parts = 0, step = 0;
    RangeWork run = nullptr;
    const void* work = nullptr;
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> failures;

    // Takes ranges until none is left; returns how many this thread ran.
    std::size_t take() {
        std::size_t ran = 0;
        for (std::size_t part; (part = next.fetch_add(1)) < parts; ++ran) {
            const std::size_t begin = part * step;
            if (begin >= count)
                continue;
            try {
                run(work, begin, std::min(count, begin + step));
            } catch (...) {
                failures[part] = std::current_exception();
            }
        }
        return ran;
    }
};

class RangePool {
public:
    static RangePool& instance() {
        static RangePool pool;
        return pool;
    }

    ~RangePool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // False when another job holds the pool.
    bool run(Job& job) {
        std::unique_lock<std::mutex> jobLock(jobMutex_, std::try_to_lock);
        if (!jobLock)
            return false;
        std::unique_lock<std::mutex> lock(mutex_);
        start(job.parts - 1);
        job_ = &job;
        ++generation_;
        finished_ = 0;
        lock.unlock();
        wake_.notify_all();

        tInRange = true;
        const std::size_t ran = job.take();
        tInRange = false;

        lock.lock();
        finished_ += ran;
        done_.wait(lock, [&] { return finished_ >= job.parts && busy_ == 0; });
        job_ = nullptr;
        return true;
    }

private:
    RangePool() = default;

    // Starts threads until there are wanted of them (never more than the cores less one).
    void start(std::size_t wanted) {
        wanted = std::min(wanted, coreCount() - 1);
        while (threads_.size() < wanted) threads_.emplace_back([this] { serve(); });
    }

    void serve() {
        tInRange = true;
        std::unique_lock<std::mutex> lock(mutex_);
        std::uint64_t seen = 0;
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || (job_ && generation_ != seen); });
            if (stop_)
                return;
            Job* job = job_;
            seen = generation_;
            ++busy_;
            lock.unlock();
            const std::size_t ran = job->take();
            lock.lock();
            finished_ += ran;
            --busy_;
            if (finished_ >= job->parts && busy_ == 0)
                done_.notify_one();
        }
    }

    std::mutex jobMutex_;  // one job at a time
    std::mutex mutex_;     // what follows
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    Job* job_ = nullptr;
    std::uint64_t generation_ = 0;  // one more for each job
    std::size_t finished_ = 0, busy_ = 0;
    bool stop_ = false;
};

}  // namespace

void runRangesOnPool(std::size_t count, std::size_t parts, RangeWork run, const void* work) {
    Job job;
    job.count = count;
    job.parts = parts;
    job.step = (count + parts - 1) / parts;
    job.run = run;
    job.work = work;
    job.failures.resize(parts);
    if (tInRange || !RangePool::instance().run(job))
        job.take();
    for (const std::exception_ptr& failure : job.failures)
        if (failure)
            std::rethrow_exception(failure);
}

}  // namespace qv
