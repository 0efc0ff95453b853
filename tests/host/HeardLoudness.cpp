// A JACK client that listens to two output ports of another program for a
// while and prints their integrated loudness, measured by libebur128 (the
// reference implementation, not the program's own meter).
//
//   OrvantaHeardLoudness SECONDS LEFT_PORT RIGHT_PORT
//       prints "integrated LUFS" and exits 0, or says why it could not.
#include <ebur128.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** Interleaved stereo frames handed from JACK's thread to the main thread. */
struct Capture
{
    jack_port_t* in[2] {};
    std::vector<float> frames;
    std::atomic<std::size_t> written { 0 };
    std::size_t wanted = 0;
};

int process (jack_nframes_t n, void* arg)
{
    auto& c = *static_cast<Capture*> (arg);
    const auto* l = static_cast<const float*> (jack_port_get_buffer (c.in[0], n));
    const auto* r = static_cast<const float*> (jack_port_get_buffer (c.in[1], n));
    std::size_t at = c.written.load (std::memory_order_relaxed);
    const std::size_t take = std::min<std::size_t> (n, c.wanted - at);
    for (std::size_t i = 0; i < take; ++i)
    {
        c.frames[2 * (at + i)] = l[i];
        c.frames[2 * (at + i) + 1] = r[i];
    }
    c.written.store (at + take, std::memory_order_release);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s SECONDS LEFT_PORT RIGHT_PORT\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof (argv[1]);

    jack_status_t status {};
    jack_client_t* client = jack_client_open ("orvanta_heard_loudness", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server (status 0x%x)\n", (unsigned) status);
        return 1;
    }

    Capture capture;
    const auto rate = jack_get_sample_rate (client);
    capture.wanted = (std::size_t) (seconds * rate);
    capture.frames.assign (2 * capture.wanted, 0.0f);
    capture.in[0] = jack_port_register (client, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    capture.in[1] = jack_port_register (client, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, process, &capture);

    // Frames start counting only once both ports are wired.
    capture.written = capture.wanted;
    if (jack_activate (client) != 0 || jack_connect (client, argv[2], jack_port_name (capture.in[0])) != 0
        || jack_connect (client, argv[3], jack_port_name (capture.in[1])) != 0)
    {
        std::fprintf (stderr, "cannot connect to %s and %s\n", argv[2], argv[3]);
        jack_client_close (client);
        return 1;
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    capture.written = 0;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds * 3 + 10);
    while (capture.written.load (std::memory_order_acquire) < capture.wanted)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            std::fprintf (stderr, "JACK delivered %zu of %zu frames\n", capture.written.load(), capture.wanted);
            jack_client_close (client);
            return 1;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    jack_deactivate (client);
    jack_client_close (client);

    ebur128_state* meter = ebur128_init (2, rate, EBUR128_MODE_I);
    ebur128_add_frames_float (meter, capture.frames.data(), capture.wanted);
    double integrated = -HUGE_VAL;
    ebur128_loudness_global (meter, &integrated);
    ebur128_destroy (&meter);
    std::printf ("%.2f\n", integrated);
    return 0;
}
