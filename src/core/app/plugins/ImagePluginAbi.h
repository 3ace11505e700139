#ifndef ORVETICA_IMAGE_PLUGIN_ABI_H
#define ORVETICA_IMAGE_PLUGIN_ABI_H

/*
 * The interface between Orvetica and its image plug-ins, in plain C so that a
 * plug-in may be written in any language that can export C functions.
 *
 * A plug-in is a shared library named "p64i<anything>.so" in the program
 * folder, owned by the user (or root) and writable by no one else; the
 * program loads every such file at start. It exports pi_initialize and
 * exactly one of pi_activate (it runs at once) and pi_dialog (it works on the
 * active image through a parameter dialog with preview and undo; it then
 * also exports pi_process). pi_event and pi_finalize are optional.
 *
 * Everything happens on the program's GUI thread: the program calls the
 * exports from its menu and its dialogs, and the plug-in calls back into the
 * program, from inside an export only, through the one function it received
 * in pi_initialize:
 *
 *   static pi_callback_t host;
 *
 *   PI_EXPORT int32_t pi_initialize(pi_callback_t callback, char* caption, char* hint, int64_t main)
 *   {
 *       host = callback;
 *       strcpy(caption, "Invert");
 *       strcpy(hint, "Inverts the image");
 *       return 1;
 *   }
 *
 *   PI_EXPORT int64_t pi_dialog(int64_t window, int64_t handle)
 *   {
 *       return host(AC_SHOWDIALOG, (int64_t) "Invert", (int64_t) "\"Scale\" NUMBER 1 0 10 0.5",
 *                   PI_DIALOG_PREVIEW);
 *   }
 *
 *   PI_EXPORT int64_t pi_process(int64_t window, int64_t handle)
 *   {
 *       float *in, *out;
 *       int32_t w, h;
 *       double scale = *(const double*) host(AC_GETDIALOGPARAM, (int64_t) "Invert", 1, 0);
 *       host(AC_GETUNDOPOINTER, window, (int64_t) &in, 0);
 *       host(AC_GETIMAGEPOINTER, window, (int64_t) &out, 0);
 *       host(AC_GETIMAGESIZE, window, (int64_t) &w, (int64_t) &h);
 *       for (int64_t i = 0; i < (int64_t) w * h; ++i) out[i] = (float) (scale * (65535 - in[i]));
 *       return 0;
 *   }
 *
 * Every argument and every result of the callback is a 64-bit integer: a
 * number or an address, by command. Texts passed in and out are
 * NUL-terminated UTF-8; texts the program returns stay valid until the same
 * command is called again. A "window" is the opaque value the program hands
 * to pi_activate, pi_dialog and pi_process (or returns from AC_NEWIMAGE and
 * AC_GETWINDOW); a window that has closed meanwhile counts as 0, and a
 * command that needs one does nothing and answers 0 without it.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PI_EXPORT __attribute__((visibility("default")))
#else
#define PI_EXPORT
#endif

/* The mask of plug-in file names in the program folder. */
#define PI_FILE_MASK "p64i*.so"
/* Size of the caption and hint buffers of pi_initialize, terminator included:
 * the program reads at most this many bytes, up to the first NUL. */
#define PI_TEXT_BUFFER_SIZE 80
/* What AC_GETVERSION answers. */
#define PI_INTERFACE_VERSION 906

/* The one function through which a plug-in acts on the program. Only the low
 * 8 bits of the command count. */
typedef int64_t (*pi_callback_t)(int64_t command, int64_t p1, int64_t p2, int64_t p3);

/* The exports, by name. Results other than that of pi_initialize are ignored. */
#define PI_INITIALIZE_NAME "pi_initialize"
#define PI_ACTIVATE_NAME "pi_activate"
#define PI_DIALOG_NAME "pi_dialog"
#define PI_PROCESS_NAME "pi_process"
#define PI_EVENT_NAME "pi_event"
#define PI_FINALIZE_NAME "pi_finalize"

/* Once, at the program's start. Fill caption (the menu item) and hint (its
 * help line) and answer non-zero to be listed; 0 to stay out of the menu. */
typedef int32_t (*pi_initialize_t)(pi_callback_t callback, char* caption, char* hint, int64_t main_window);
/* The menu item was chosen: the active image window and its handle, or 0
 * and 0 without one. */
typedef int64_t (*pi_activate_t)(int64_t window, int64_t handle);
/* The menu item was chosen: the window of the image to work on (a duplicate
 * when the user's options ask for one) and the handle of the window that was
 * active. The plug-in shows its dialog (AC_SHOWDIALOG) from here. */
typedef int64_t (*pi_dialog_t)(int64_t window, int64_t handle);
/* A preview of the dialog: read the image as it was from AC_GETUNDOPOINTER,
 * write the result through AC_GETIMAGEPOINTER. */
typedef int64_t (*pi_process_t)(int64_t window, int64_t handle);
/* A list row of the dialog (1-based) changed, or the dialog just opened. */
typedef int64_t (*pi_event_t)(int32_t row);
/* Once, when the program's main window closes. */
typedef int64_t (*pi_finalize_t)(int64_t main_window);

/* The callback's commands. "window" is p1 unless said otherwise. */
enum pi_command
{
    AC_GETIMAGEPOINTER = 0,    /* p2 float** slot, p3 plane (AC_PLANE_*): sample storage, row after row; 2 */
    AC_GETIMAGESIZE = 1,       /* p2, p3 int32_t*: width, height */
    AC_UPDATEDISPLAY = 2,      /* p2 != 0 recompute the range, p3 != 0 automatic levels; redraws */
    AC_CLOSEWINDOW = 3,        /* p2 == 0 closes without asking to save */
    AC_RESERVED4 = 4,          /* does nothing */
    AC_CONVERTFORMAT = 5,      /* p2 AC_FORMAT_UINT16: 16-bit samples at the start of the plane to floats */
    AC_SETHEADER = 6,          /* p2 text: the FITS header, one card a line; 0 on failure */
    AC_GETHEADER = 7,          /* the FITS header, lines separated by CR LF */
    AC_PREPAREUNDO = 8,        /* a new undo level and a plug-in history step */
    AC_SETDISPLAYLEVELS = 9,   /* p2 low, p3 high */
    AC_SETDISPLAYMODE = 10,    /* p2 the stretch mode, levels kept */
    AC_GETSELECTIONSTART = 11, /* p2, p3 int32_t*: rectangle's first corner, else first point or star */
    AC_GETSELECTIONEND = 12,   /* p2, p3 int32_t*: rectangle's second corner, else AC_POINT_QUERY rules */
    AC_GETWINDOWHANDLE = 13,   /* p2 AC_ZOOM_KEY sets the next new window's zoom to p3; the handle */
    AC_NEWIMAGE = 14,          /* p1 width, p2 height, p3 != 0 colour: a new blank image's window */
    AC_OPENFILE = 15,          /* p1 file name: opens it; non-zero on success */
    AC_GETWINDOW = 16,         /* p1 AC_WINDOW_* mode, p2 name for AC_WINDOW_BY_NAME */
    AC_GETVERSION = 17,        /* PI_INTERFACE_VERSION */
    AC_SETFILENAME = 18,       /* p2 text; p3 == 0 the full path, else the name in the same folder */
    AC_GETFILENAME = 19,       /* p2 == 1 the full path, else the name alone */
    AC_PIXELTORA = 20,         /* p2 x, p3 y in 1/100 pixel: right ascension in degrees x 100000 */
    AC_PIXELTODEC = 21,        /* as AC_PIXELTORA: declination in degrees x 100000 */
    AC_SKYTOX = 22,            /* p2 RA, p3 Dec in degrees x 1000000: x in 1/100 pixel */
    AC_SKYTOY = 23,            /* as AC_SKYTOX: y in 1/100 pixel */
    AC_SETMODIFIED = 24,       /* p2 != 0 marks the image modified, 0 clears the mark */
    AC_BLINK = 25,             /* blinks the active and the oldest image; 0 with fewer than two */
    AC_FLIP = 26,              /* p2 AC_FLIP_* bits */
    AC_RESIZE = 27,            /* p2 width, p3 height */
    AC_PLATESOLVE = 28,        /* p2 struct pi_platesolve_request*: 1 solved, 0 not */
    AC_MOONPOSITION = 29,      /* p1 struct pi_moon_request* (no window) */
    AC_SELECTPOINT = 30,       /* p2 x, p3 y: a click of the point tool */
    AC_SELECTRECT = 31,        /* p2 struct pi_rect* */
    AC_SETNEWWINDOWZOOM = 32,  /* p1 the zoom index (-8..7) of the next new window */
    AC_SETVALUE = 33,          /* p1 a value the program keeps */
    AC_REDRAWATLAS = 34,       /* p1 >= 0 redraws the open star atlas */
    AC_SHOWATLAS = 35,         /* p1 RA, p2 Dec in degrees x 1000000, p3 != 0 opens the atlas */
    AC_SHOWHELP = 36,          /* p1 the help topic */
    AC_RESERVED37 = 37,        /* does nothing */
    AC_PREPROCESS = 38,        /* p1 session file name: the preprocessing's result */
    AC_PLAYMACRO = 39,         /* p2 macro slot 1..8 */
    AC_SHOWDIALOG = 40,        /* p1 dialog name, p2 description, p3 PI_DIALOG_* flags: 1 after OK */
    AC_GETDIALOGPARAM = 41,    /* p1 dialog name, p2 row 1..10: double* or char* (text rows); 0 none */
    AC_GETUNDOPOINTER = 42,    /* p2 float** slot, p3 plane: the image as it was; 0 without undo */
    AC_ENABLEDIALOGPARAM = 43, /* p1 dialog name, p2 row, p3 != 0 enables, 0 disables; answers 0 */
    AC_GETMASKPOINTER = 44     /* p2 uint16_t** slot: the mask's weights 0..65535; 0 without a mask */
};

/* Planes of AC_GETIMAGEPOINTER and AC_GETUNDOPOINTER (others: the main or
 * green plane). A grey image has one plane for all. */
#define AC_PLANE_RED 2
#define AC_PLANE_BLUE 3

/* AC_CONVERTFORMAT: width x height 16-bit unsigned samples. */
#define AC_FORMAT_UINT16 64

/* AC_GETSELECTIONEND without a rectangle: both in-values AC_POINT_QUERY give
 * the number of points in p2; AC_POINT_QUERY in p2 and an index in p3 give
 * that point. */
#define AC_POINT_QUERY 65537

/* AC_GETWINDOWHANDLE: p2 with this key sets the next new window's zoom. */
#define AC_ZOOM_KEY 3485726

/* AC_NEWIMAGE: the largest side. */
#define AC_MAX_IMAGE_SIDE 30000

/* AC_GETWINDOW modes. */
#define AC_WINDOW_ACTIVE 0x1000
#define AC_WINDOW_CHOOSE 0x1001
#define AC_WINDOW_BY_NAME 0x1002
#define AC_WINDOW_NAMES 0x1003
#define AC_WINDOW_NONE 0x1004

/* AC_FLIP bits. */
#define AC_FLIP_LEFT_RIGHT 1
#define AC_FLIP_TOP_BOTTOM 2

/* AC_SHOWDIALOG flags: PI_DIALOG_PREVIEW gives the Preview button (when the
 * dialog works on an image), PI_DIALOG_REALTIME also the real-time toggle. */
#define PI_DIALOG_PREVIEW 1
#define PI_DIALOG_REALTIME 2

/* AC_PLATESOLVE: 0 in the field width takes the program's field and
 * tolerances, 0 in the first extent searches 2 degrees. */
struct pi_platesolve_request
{
    float field_arcmin;
    float size_tolerance_percent;
    float rotation_tolerance_degrees;
    float ra_degrees;
    float dec_degrees;
    float extent1_degrees;
    float extent2_degrees;
    float min_stars;
    float unused;
};

/* AC_MOONPOSITION: the Julian date (UT) in, the Moon's topocentric right
 * ascension and declination in degrees out, in the first entry of each. */
struct pi_moon_request
{
    double jd;
    double ra[10];
    double dec[10];
};

/* AC_SELECTRECT, in image pixels. */
struct pi_rect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

#ifdef __cplusplus
static_assert(sizeof(struct pi_platesolve_request) == 36, "nine floats");
static_assert(sizeof(struct pi_moon_request) == 168, "a date and twenty doubles");
static_assert(sizeof(struct pi_rect) == 16, "four 32-bit integers");
}
#endif

#endif
