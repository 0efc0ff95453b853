/* A JACK client with one output, "out": a 240 Hz sine switched on and off
   every 0.25 s of the server's own clock (the on/off pattern repeats every
   0.5 s exactly), so a view that scrolls at R rows per second draws dashes
   0.5 R rows apart whatever the timing of the screenshots that read them.
   Runs until killed. */
#include <jack/jack.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

static jack_port_t* port;
static jack_nframes_t rate;
static unsigned long long position;
static volatile sig_atomic_t running = 1;

static int process (jack_nframes_t frames, void* arg)
{
    (void) arg;
    float* out = (float*) jack_port_get_buffer (port, frames);
    const unsigned long long half = rate / 4; /* 0.25 s */
    for (jack_nframes_t i = 0; i < frames; ++i, ++position)
    {
        const int on = (int) ((position / half) % 2 == 0);
        out[i] = on ? 0.5f * (float) sin (2.0 * M_PI * 240.0 * (double) position / (double) rate) : 0.0f;
    }
    return 0;
}

static void stop (int sig)
{
    (void) sig;
    running = 0;
}

int main (void)
{
    jack_client_t* client = jack_client_open ("orvanta_pulse", JackNoStartServer, NULL);
    if (client == NULL)
    {
        fprintf (stderr, "no JACK server\n");
        return 1;
    }
    rate = jack_get_sample_rate (client);
    port = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback (client, process, NULL);
    signal (SIGTERM, stop);
    signal (SIGINT, stop);
    if (port == NULL || jack_activate (client) != 0)
        return 1;
    while (running)
        usleep (100000);
    jack_client_close (client);
    return 0;
}
