#pragma once
// Files written on a worker thread, one at a time, in the order asked. A job is the work that
// makes a file's bytes from a snapshot taken on the owner's thread (the writer of a document),
// then the file at a path replaced whole by those bytes or left as it was (AtomicFile); its
// outcome comes back on the owner's thread. Other file work that must keep its place in that
// order (removing a file written before) is queued the same way.
//
//   SaveQueue queue;
//   queue.enqueue(chemin, [instantane] { return EcrivainDocx::ecrire(instantane); },
//                 [](const SaveQueue::Outcome &o) { if (!o) … o.stage … });
//   queue.enqueueTask([chemin] { QFile::remove(chemin); });
//
// The worker thread is started on the first job. Destroying the queue waits for every job
// already queued: a save that was asked for is never abandoned half-way (its outcome is not
// delivered any more). The owner's thread is the thread that made the queue.

#include "platform/file/AtomicFile.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class SaveQueue : public QObject {
    Q_OBJECT
public:
    // Makes the bytes of the file; runs on the worker and may touch only what it holds. Throws
    // on failure (its DocumentError's reason, or any other exception).
    using Data = std::function<QByteArray()>;

    struct Outcome {
        // Where a failed job stopped.
        enum Stage { done, data, open, write };
        Stage stage = done;
        QString reason;      // stage data: the French reason of a DocumentError, else empty
        QString systemError; // stages open and write: the system's words
        FileStamp written;   // stage done: the file as written
        explicit operator bool() const { return stage == done; }
    };
    using Finished = std::function<void(const Outcome &)>;

    explicit SaveQueue(QObject *parent = nullptr);
    ~SaveQueue() override;

    // Queues a file: data() on the worker, the bytes written to path (with those permissions
    // when given), then finished(outcome) on the owner's thread.
    void enqueue(const QString &path, Data data, Finished finished,
                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    // Queues other file work; it runs after what was queued before it.
    void enqueueTask(std::function<void()> task);

    // Jobs queued or running, or whose outcome is not delivered yet.
    int pending() const;
    bool isBusy() const { return pending() > 0; }
    // Blocks until every job queued has run, then delivers their outcomes (quitting, tools).
    void waitForDone();

signals:
    // The last pending outcome was delivered: nothing is queued or running.
    void idle();

private:
    struct Job {
        QString path;
        Data data;
        std::function<void()> task;
        Finished finished;
        std::optional<QFileDevice::Permissions> permissions;
    };

    void push(Job job);
    void run();
    static Outcome write(const Job &job);
    void deliver(const Finished &finished, const Outcome &outcome);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;     // a job was queued, or the queue ends
    std::condition_variable m_drained;  // the worker has nothing left
    std::deque<Job> m_jobs;
    bool m_running = false;  // the worker is inside a job
    bool m_stop = false;
    int m_undelivered = 0;   // owner's thread only: jobs whose outcome is not delivered yet
    std::thread m_worker;
};
