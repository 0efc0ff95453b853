#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanta::test
{

/** A tiny HTTP/1.1 server on 127.0.0.1 at an ephemeral port, for tests of the
    network services that must never reach the internet. It serves one
    connection at a time (later ones wait in the listen backlog, connected but
    unanswered) and records every request it reads. */
class LocalHttpServer
{
public:
    struct Request
    {
        juce::String method;
        juce::String target; // path and query, as sent
        juce::StringPairArray headers;
        juce::String body;
    };

    struct Reply
    {
        int status = 200;
        juce::String body;
        /** Keep the connection open without replying until release() (or
            forever, when never released). */
        bool hold = false;
        /** More header lines, each ending in "\r\n". */
        juce::String extraHeaders;
    };

    using Handler = std::function<Reply (const Request&)>;

    explicit LocalHttpServer (Handler handlerToUse);
    ~LocalHttpServer();

    /** "http://127.0.0.1:<port>" */
    juce::String getBaseUrl() const;

    /** Connections accepted so far. */
    int getConnectionCount() const { return connections.load(); }

    std::vector<Request> getRequests() const;

    /** Waits until at least count requests were read; false on time-out. */
    bool waitForRequests (size_t count, int timeoutMs) const;

    /** Lets every held reply go out, now and later. */
    void release();

private:
    void serve();
    void handle (int connection);
    bool readRequest (int connection, Request& request);
    bool waitReadable (int fd) const;

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> connections { 0 };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Request> requests;
    bool released = false;

    Handler handler;
    std::thread thread;
};

} // namespace orvanta::test
