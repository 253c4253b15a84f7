#include "ui/MomentSource.h"

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// What the two decoding threads and the UI thread share; the threads hold it
// alive, so it outlives the source only while they wind down.
struct MomentSource::Shared {
    Shared(const QString &path, Extractor::GeneratorFactory makeGenerator)
        : frames(path, std::move(makeGenerator))
    {
    }
    MomentFrames frames;
    std::mutex lock;
    std::condition_variable wake;
    std::optional<double> preview;  // the newest request of each kind
    std::optional<double> exactForViewer;
    std::optional<double> exactForTimeline;
    std::stop_source stop;
    // Where answers go; cleared, under the lock, when the source is gone.
    MomentSource *owner = nullptr;
    int threadsRunning = 2;
    std::condition_variable threadEnded;
};

namespace {

// Takes the newest request of one kind, waiting for one; none at the stop.
// With `idle`, runs it while nothing is asked for, until it reports there
// is nothing left to do.
template <typename Idle>
std::optional<double> nextRequest(std::unique_lock<std::mutex> &held, std::condition_variable &wake,
                                  std::optional<double> &slot, std::stop_token stop, Idle idle)
{
    for (;;) {
        if (stop.stop_requested())
            return std::nullopt;
        if (slot) {
            const double seconds = *slot;
            slot.reset();
            return seconds;
        }
        held.unlock();
        const bool more = idle();
        held.lock();
        if (!more && !slot && !stop.stop_requested())
            wake.wait(held);
    }
}

// Runs `answer` on the owner's thread unless the owner is gone; the lock
// keeps the owner alive while the call is queued, and Qt drops a queued call
// whose owner is destroyed before it runs.
template <typename Answer>
void answerOwner(MomentSource::Shared &shared, Answer answer)
{
    const std::lock_guard guard(shared.lock);
    if (shared.owner)
        QMetaObject::invokeMethod(shared.owner, [owner = shared.owner, answer = std::move(answer)] { answer(owner); });
}

void threadEnds(MomentSource::Shared &shared)
{
    const std::lock_guard guard(shared.lock);
    --shared.threadsRunning;
    shared.threadEnded.notify_all();
}

} // namespace

MomentSource::MomentSource(const QString &path, double previewSide, QObject *parent)
    : MomentSource(path, Extractor::ffmpegGenerators(path), previewSide, parent)
{
}

MomentSource::MomentSource(const QString &path, Extractor::GeneratorFactory makeGenerator, double previewSide,
                           QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>(path, std::move(makeGenerator)))
{
    m_shared->owner = this;
    const std::stop_token stop = m_shared->stop.get_token();
    m_previews = std::thread([shared = m_shared, stop, previewSide] {
        shared->frames.prepare(previewSide, stop);
        std::unique_lock held(shared->lock);
        const auto keepAhead = [&] { return shared->frames.keepNextPreview(previewSide, stop); };
        while (const std::optional<double> seconds = nextRequest(held, shared->wake, shared->preview, stop, keepAhead)) {
            held.unlock();
            std::optional<Moment> moment = shared->frames.preview(*seconds, previewSide, stop);
            if (moment) {
                answerOwner(*shared, [requested = *seconds, moment = std::move(*moment)](MomentSource *owner) {
                    emit owner->previewReady(requested, moment);
                });
            }
            held.lock();
        }
        held.unlock();
        threadEnds(*shared);
    });
    m_exact = std::thread([shared = m_shared, stop] {
        std::unique_lock held(shared->lock);
        for (;;) {
            if (stop.stop_requested())
                break;
            std::optional<double> &slot = shared->exactForViewer ? shared->exactForViewer : shared->exactForTimeline;
            if (!slot) {
                shared->wake.wait(held);
                continue;
            }
            const Asker asker = &slot == &shared->exactForViewer ? Asker::viewer : Asker::timeline;
            const double seconds = *slot;
            slot.reset();
            held.unlock();
            std::optional<Moment> moment = shared->frames.exact(seconds, stop);
            answerOwner(*shared, [seconds, asker, moment = std::move(moment)](MomentSource *owner) {
                if (moment)
                    emit owner->exactReady(seconds, asker, *moment);
                else
                    emit owner->exactFailed(seconds, asker);
            });
            held.lock();
        }
        held.unlock();
        threadEnds(*shared);
    });
}

MomentSource::~MomentSource()
{
    std::unique_lock held(m_shared->lock);
    m_shared->owner = nullptr;
    m_shared->stop.request_stop();
    m_shared->wake.notify_all();
    // The stop ends a decode under way at once, but no stop reaches a read
    // blocked on a file that does not answer (a network mount gone away).
    // Threads that do not end soon are let go: they hold only what they
    // share, which goes with the last of them, so the window never hangs.
    const bool ended = m_shared->threadEnded.wait_for(held, std::chrono::seconds(2),
                                                     [this] { return m_shared->threadsRunning == 0; });
    held.unlock();
    for (std::thread *thread : {&m_previews, &m_exact}) {
        if (ended)
            thread->join();
        else
            thread->detach();
    }
}

void MomentSource::requestPreview(double seconds)
{
    const std::lock_guard guard(m_shared->lock);
    m_shared->preview = seconds;
    m_shared->wake.notify_all();
}

void MomentSource::requestExact(double seconds, Asker asker)
{
    const std::lock_guard guard(m_shared->lock);
    (asker == Asker::viewer ? m_shared->exactForViewer : m_shared->exactForTimeline) = seconds;
    m_shared->wake.notify_all();
}
