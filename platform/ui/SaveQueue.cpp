/*
 * Hands jobs from the owner's thread to one worker through a deque under m_mutex, and brings each
 * outcome back as a queued call. push() counts a job and wakes run(), which takes it, runs it
 * outside the lock, posts deliver() and only then clears m_running. The count falls in deliver(),
 * so a job stays pending until its outcome has arrived.
 */
#include "platform/ui/SaveQueue.h"

#include "platform/ui/Document.h"

#include <QCoreApplication>
#include <QThread>

SaveQueue::SaveQueue(QObject *parent) : QObject(parent) {}

SaveQueue::~SaveQueue()
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();  // after every job queued
}

void SaveQueue::enqueue(const QString &path, Data data, Finished finished,
                        std::optional<QFileDevice::Permissions> permissions)
{
    Job job;
    job.path = path;
    job.data = std::move(data);
    job.finished = std::move(finished);
    job.permissions = permissions;
    push(std::move(job));
}

void SaveQueue::enqueueTask(std::function<void()> task)
{
    Job job;
    job.task = std::move(task);
    push(std::move(job));
}

void SaveQueue::push(Job job)
{
    ++m_undelivered;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

int SaveQueue::pending() const
{
    return m_undelivered;
}

void SaveQueue::waitForDone()
{
    {
        std::unique_lock<std::mutex> l(m_mutex);
        // An empty deque is not enough: the job under way has already been popped, and only
        // m_running still tells of it.
        m_drained.wait(l, [this] { return m_jobs.empty() && !m_running; });
    }
    if (QThread::currentThread() == thread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SaveQueue::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> l(m_mutex);
            m_wake.wait(l, [this] { return !m_jobs.empty() || m_stop; });
            if (m_jobs.empty())
                return;  // stopped, and nothing left
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = true;
        }
        Outcome outcome;
        if (job.task)
            job.task();
        else
            outcome = write(job);
        // The snapshot and its bytes are freed here, not on the owner's thread.
        job.data = nullptr;
        job.task = nullptr;
        // Posted before m_running is cleared: waitForDone() sends the posted calls as soon as the
        // queue is drained, so the last outcome must be among them by then.
        QMetaObject::invokeMethod(
            this, [this, finished = std::move(job.finished), outcome] { deliver(finished, outcome); },
            Qt::QueuedConnection);
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_running = false;
            if (m_jobs.empty())
                m_drained.notify_all();
        }
    }
}

SaveQueue::Outcome SaveQueue::write(const Job &job)
{
    Outcome o;
    QByteArray bytes;
    try {
        bytes = job.data();
    } catch (const DocumentError &e) {
        o.stage = Outcome::data;
        o.reason = e.reason();
        return o;
    } catch (...) {
        o.stage = Outcome::data;
        return o;
    }
    const AtomicFile::Result r = AtomicFile::write(job.path, bytes, job.permissions);
    if (!r) {
        o.stage = r.error == QFileDevice::OpenError ? Outcome::open : Outcome::write;
        o.systemError = r.errorString;
    } else {
        o.written = r.written;
    }
    return o;
}

void SaveQueue::deliver(const Finished &finished, const Outcome &outcome)
{
    --m_undelivered;
    if (finished)
        finished(outcome);
    // Tested after finished(), which may queue another job: the count is then back at 1 and idle()
    // waits for that one.
    if (m_undelivered == 0)
        emit idle();
}
