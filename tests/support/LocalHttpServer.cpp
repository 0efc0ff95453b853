/*
 * Runs a small HTTP server on one background thread, started by the constructor and joined by the
 * destructor. For each connection the thread reads a request, asks the handler for a reply,
 * records the request, waits if the reply is held, then sends it and closes. The test's thread
 * shares the request list and the released flag with it under one mutex, and one condition
 * variable signals new requests, release and shutdown. Socket waits poll the atomic stopping flag
 * instead.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace orvanta::test
{

namespace
{
// The longest a socket wait goes before it looks at stopping again, so about what an idle server
// adds to its destructor.
constexpr int kPollIntervalMs = 20;
constexpr size_t kMaxRequestBytes = 1 << 20;

bool sendAll (int fd, const juce::String& text)
{
    const char* data = text.toRawUTF8();
    size_t remaining = text.getNumBytesAsUTF8();
    while (remaining > 0)
    {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a write to a
        // closed peer return an error, where SIGPIPE would end the test program.
        const auto sent = ::send (fd, data, remaining, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        remaining -= (size_t) sent;
    }
    return true;
}

juce::String reasonFor (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 204: return "No Content";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer (Handler handlerToUse) : handler (std::move (handlerToUse))
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0; // ephemeral

    socklen_t length = sizeof (address);
    if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listener, SOMAXCONN) != 0
        || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        throw std::runtime_error ("cannot listen on 127.0.0.1");
    }

    // getsockname wrote back the port the system chose, in network byte order. The thread starts
    // last because serve() needs the listener.
    port = ntohs (address.sin_port);
    thread = std::thread ([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    {
        // Under the lock, so a held reply cannot miss the wake-up.
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }
    changed.notify_all();
    // The thread may still be polling the listener, so it must end before the descriptor is
    // closed.
    thread.join();
    ::close (listener);
}

juce::String LocalHttpServer::getBaseUrl() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

std::vector<LocalHttpServer::Request> LocalHttpServer::getRequests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return requests;
}

bool LocalHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return requests.size() >= count; });
}

void LocalHttpServer::release()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
    }
    changed.notify_all();
}

bool LocalHttpServer::waitReadable (int fd) const
{
    while (! stopping)
    {
        pollfd entry { fd, POLLIN, 0 };
        const int ready = ::poll (&entry, 1, kPollIntervalMs);
        if (ready > 0)
            return true;
        if (ready < 0)
            return false;
    }
    return false;
}

void LocalHttpServer::serve()
{
    while (waitReadable (listener))
    {
        const int connection = ::accept (listener, nullptr, nullptr);
        if (connection < 0)
            continue;

        ++connections;
        handle (connection);
        ::close (connection);
    }
}

bool LocalHttpServer::readRequest (int connection, Request& request)
{
    std::string received;
    size_t headerEnd = std::string::npos;
    char buffer[4096];

    auto receiveMore = [&]
    {
        if (! waitReadable (connection))
            return false;
        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);
        // 0 means the client closed before the request was complete. The size limit covers head
        // and body together.
        if (n <= 0 || received.size() + (size_t) n > kMaxRequestBytes)
            return false;
        received.append (buffer, (size_t) n);
        return true;
    };

    while ((headerEnd = received.find ("\r\n\r\n")) == std::string::npos)
        if (! receiveMore())
            return false;

    // For "GET /a HTTP/1.1\r\nHost: x\r\n\r\n" headerEnd is 24 and a body would start at 28, past
    // the four bytes of the separator.
    const auto head = juce::StringArray::fromLines (juce::String::fromUTF8 (received.data(), (int) headerEnd));
    const auto requestLine = juce::StringArray::fromTokens (head[0], " ", "");
    request.method = requestLine[0];
    request.target = requestLine[1];
    for (int i = 1; i < head.size(); ++i)
        request.headers.set (head[i].upToFirstOccurrenceOf (":", false, false).trim(),
                             head[i].fromFirstOccurrenceOf (":", false, false).trim());

    if (request.headers["Expect"].equalsIgnoreCase ("100-continue"))
        sendAll (connection, "HTTP/1.1 100 Continue\r\n\r\n");

    // Without the header this is 0 and the body stays empty. Part of the body may already have
    // arrived with the head.
    const auto bodyLength = (size_t) request.headers["Content-Length"].getLargeIntValue();
    while (received.size() - (headerEnd + 4) < bodyLength)
        if (! receiveMore())
            return false;

    request.body = juce::String::fromUTF8 (received.data() + headerEnd + 4, (int) bodyLength);
    return true;
}

void LocalHttpServer::handle (int connection)
{
    Request request;
    if (! readRequest (connection, request))
        return;

    const auto reply = handler != nullptr ? handler (request) : Reply {};

    {
        // Locked only after the handler has run, so a handler may itself call getRequests() or
        // release(); it won't find its own request in the list yet. A held reply also keeps
        // serve() from accepting the next connection.
        std::unique_lock<std::mutex> lock (mutex);
        requests.push_back (request);
        changed.notify_all();

        if (reply.hold)
            changed.wait (lock, [this] { return released || stopping.load(); });

        if (stopping)
            return;
    }

    // Content-Length counts UTF-8 bytes, not characters: a body of "é" gives 2.
    sendAll (connection, "HTTP/1.1 " + juce::String (reply.status) + " " + reasonFor (reply.status)
                             + "\r\nContent-Type: application/json\r\nContent-Length: "
                             + juce::String ((int) reply.body.getNumBytesAsUTF8())
                             + "\r\nConnection: close\r\n" + reply.extraHeaders + "\r\n" + reply.body);
}

} // namespace orvanta::test
