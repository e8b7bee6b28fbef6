#pragma once
// The stream that is to follow the playing one: opened on a worker thread a few seconds ahead of
// its time, then queued behind the playing stream, so that the output goes on from the last
// sample of one song into the first of the next. Only one is wanted at a time; wanting another
// drops the one before. Used from the user-interface thread only.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/AudioLibrary.h"

class NextStream {
 public:
  // What follows: a file, or the byte section of one (end 0: to the end of the file).
  struct Key {
    QString path;
    std::uint64_t start = 0, end = 0;
    bool operator==(const Key&) const = default;
  };
  // Opens a stream of the key's file and readies it (its gain, its start); runs on a worker
  // thread; 0 on failure.
  using Opener = std::function<AudioLibrary::Handle(const Key& key)>;

  // The streams are the library's, which outlives this.
  NextStream(AudioLibrary::Library& library, Opener open);
  ~NextStream();
  NextStream(const NextStream&) = delete;
  NextStream& operator=(const NextStream&) = delete;

  // `key` is to follow `playing`. Starts its opening when it is new, queues it once it is open;
  // cheap when nothing changed, so it may be called on every tick.
  void Want(AudioLibrary::Handle playing, const Key& key);
  // Drops what was prepared (the playing song changed, or what follows it did).
  void Cancel();
  // The prepared stream of `key` once it has taken over from the stream it followed: handed to
  // the caller, who frees it. 0 otherwise; anything else prepared is dropped then.
  AudioLibrary::Handle TakeStarted(const Key& key);

  bool Wanted(const Key& key) const { return m_job && m_job->key == key; }
  // The prepared stream (0 while opening, after a failure or when none is wanted).
  AudioLibrary::Handle Handle() const;
  bool OpenFailed() const;

 private:
  struct Job {
    Key key;
    std::atomic<bool> done{false};
    AudioLibrary::Handle handle = 0;  // written by the worker before `done`
    AudioLibrary::Handle queuedOn = 0;
  };
  void Finish(std::unique_ptr<Job> job);  // frees the stream of a job that is done
  void Reap();
  void Work();

  AudioLibrary::Library& m_library;
  Opener m_open;
  std::unique_ptr<Job> m_job;
  std::vector<std::unique_ptr<Job>> m_retired;  // dropped while the worker was opening them

  // One worker for the whole life of the player: a thread of its own for each song would pay for
  // a fresh heap arena every time.
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job*> m_pending;  // under m_mutex, owned by m_job
  bool m_stop = false;         // under m_mutex
  std::thread m_worker;
};
