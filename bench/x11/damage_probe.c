/* Sends real input to a window through XTest and watches its repaints through XDamage.
 *
 *   damage_probe click WINDOW X Y QUIET_MS [X0 Y0 X1 Y1]
 *       one left click at client coordinates X, Y; prints the milliseconds from the click to
 *       the first repaint and to the last one (the repaints have settled once none came for
 *       QUIET_MS). With a rectangle (window coordinates, X1 and Y1 just past it), a third
 *       figure: the last repaint that reached into it (-1 if none did), so that a part of the
 *       window can be timed apart from others that repaint later on timers of their own (a
 *       list's delayed repaint of the item clicked, a caret's blink).
 *   damage_probe keys WINDOW PID COUNT
 *       COUNT keys into the focused widget, "x" and BackSpace in turn, each once the repaints
 *       of the one before have settled; prints the median milliseconds from a key to its first
 *       and to its settled repaint, and the processor time of process PID per key.
 *   damage_probe type WINDOW QUIET_MS TEXT [FROM_Y]
 *       types TEXT (letters, digits and "_") into the focused widget, a key each 60 ms as a
 *       quick typist does, then waits until the repaints have settled; prints the milliseconds
 *       from the last key to the first repaint after it and to the last one. With FROM_Y, only
 *       repaints reaching below that row of the window count (a list under the field typed
 *       in, whose own repaint of each key is left out).
 *   damage_probe watch WINDOW QUIET_MS
 *       waits until the window's repaints have settled (none for QUIET_MS) and prints when the
 *       last one came, in milliseconds of the real-time clock (when the watch began if none
 *       came): a program started with the window's text still to come is shown by then. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int damage_event;
static int from_y = -1; /* repaints wholly above this row are left out (type) */
/* click's rectangle, and the last repaint into it since the start of a settle */
static int region[4] = {0, 0, 0, 0};
static int has_region = 0;
static double last_in = -1;

/* Waits for the repaints that follow `start`: first and last repaint times (or -1). */
static void settle(Display* d, Damage damage, double start, double quiet, int need_first,
                   double* first, double* last) {
    *first = *last = -1;
    double idle_since = start;
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == damage_event + XDamageNotify) {
                const XDamageNotifyEvent* n = (const XDamageNotifyEvent*)&e;
                if (from_y >= 0 && n->area.y + n->area.height <= from_y)
                    continue;
                double t = now_ms();
                if (has_region && n->area.x < region[2] && n->area.x + n->area.width > region[0] &&
                    n->area.y < region[3] && n->area.y + n->area.height > region[1])
                    last_in = t - start;
                if (*first < 0)
                    *first = t - start;
                *last = t - start;
                idle_since = t;
                XDamageSubtract(d, damage, None, None);
            }
        }
        double waited = now_ms() - idle_since;
        if (((*first >= 0 || !need_first) && waited >= quiet) || now_ms() - start > 120000)
            return;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        struct timeval tv = {0, 2000};
        select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tv);
    }
}

static double cpu_ms(const char* pid) {
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE* f = fopen(path, "r");
    if (!f || !fgets(buf, sizeof buf, f))
        return 0;
    fclose(f);
    char* p = strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    /* fields after the name: state(3) ... utime(14) stime(15) */
    int field = 2;
    for (char* tok = strtok(p + 1, " "); tok; tok = strtok(NULL, " ")) {
        ++field;
        if (field == 14)
            utime = strtoul(tok, NULL, 10);
        if (field == 15) {
            stime = strtoul(tok, NULL, 10);
            break;
        }
    }
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

static int by_value(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 1;
    int error_base;
    if (!XDamageQueryExtension(d, &damage_event, &error_base))
        return 1;
    Window w = (Window)strtoul(argv[2], NULL, 0);
    if (strcmp(argv[1], "type") == 0 && argc >= 6)
        from_y = atoi(argv[5]);
    if (strcmp(argv[1], "click") == 0 && argc >= 10) {
        for (int i = 0; i < 4; ++i)
            region[i] = atoi(argv[6 + i]);
        has_region = 1;
    }
    /* Each rectangle told where a part of the window is told apart, else once per pause. */
    Damage damage = XDamageCreate(d, w,
                                  from_y >= 0 || has_region ? XDamageReportRawRectangles
                                                            : XDamageReportNonEmpty);
    XSync(d, False);
    double first, last;
    double began = 0; /* the watch's start, on the real-time clock */
    if (strcmp(argv[1], "watch") == 0) {
        struct timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        began = t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    } else {
        settle(d, damage, now_ms(), 200, 0, &first, &last); /* whatever was pending */
    }

    if (strcmp(argv[1], "click") == 0 && argc >= 6) {
        int rx, ry;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), atoi(argv[3]), atoi(argv[4]), &rx, &ry,
                              &child);
        XTestFakeMotionEvent(d, -1, rx, ry, 0);
        XSync(d, False);
        usleep(100000);
        settle(d, damage, now_ms(), 50, 0, &first, &last);
        double start = now_ms();
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        last_in = -1;
        settle(d, damage, start, atof(argv[5]), 1, &first, &last);
        if (has_region)
            printf("%.1f %.1f %.1f\n", first, last, last_in);
        else
            printf("%.1f %.1f\n", first, last);
        return 0;
    }
    if (strcmp(argv[1], "watch") == 0 && argc >= 4) {
        settle(d, damage, now_ms(), atof(argv[3]), 0, &first, &last);
        printf("%.1f\n", began + (last > 0 ? last : 0));
        return 0;
    }
    if (strcmp(argv[1], "type") == 0 && argc >= 5) {
        KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
        double start = 0;
        for (const char* c = argv[4]; *c; ++c) {
            char name[2] = {*c, 0};
            int upper = *c == '_' || (*c >= 'A' && *c <= 'Z');
            KeyCode k = XKeysymToKeycode(d, *c == '_' ? XK_underscore : XStringToKeysym(name));
            if (upper)
                XTestFakeKeyEvent(d, shift, True, 0);
            XTestFakeKeyEvent(d, k, True, 0);
            XTestFakeKeyEvent(d, k, False, 0);
            if (upper)
                XTestFakeKeyEvent(d, shift, False, 0);
            XFlush(d);
            start = now_ms();
            if (c[1]) { /* the repaints meanwhile are not the last key's */
                settle(d, damage, start, 60, 0, &first, &last);
                while (now_ms() - start < 60)
                    usleep(1000);
            }
        }
        XSync(d, False);
        settle(d, damage, start, atof(argv[3]), 1, &first, &last);
        printf("%.1f %.1f\n", first, last);
        return 0;
    }
    if (strcmp(argv[1], "keys") == 0 && argc >= 5) {
        int count = atoi(argv[4]);
        double* firsts = calloc((size_t)count, sizeof(double));
        double* lasts = calloc((size_t)count, sizeof(double));
        KeyCode x = XKeysymToKeycode(d, XK_x), back = XKeysymToKeycode(d, XK_BackSpace);
        double cpu_before = cpu_ms(argv[3]);
        for (int i = 0; i < count; ++i) {
            KeyCode k = i % 2 ? back : x;
            double start = now_ms();
            XTestFakeKeyEvent(d, k, True, 0);
            XTestFakeKeyEvent(d, k, False, 0);
            XFlush(d);
            settle(d, damage, start, 40, 1, &firsts[i], &lasts[i]);
        }
        double cpu = (cpu_ms(argv[3]) - cpu_before) / count;
        qsort(firsts, (size_t)count, sizeof(double), by_value);
        qsort(lasts, (size_t)count, sizeof(double), by_value);
        printf("%.1f %.1f %.2f\n", firsts[count / 2], lasts[count / 2], cpu);
        return 0;
    }
    return 2;
}
