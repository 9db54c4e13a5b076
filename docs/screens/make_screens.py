#!/usr/bin/env python3
"""Makes the user guide's window pictures (resources/help/ColvexE/images) and,
in docs/screens, the pictures of what a newcomer sees: the main menu's menus
dropped open, the guide's Getting started page opened from the Help menu and
the crossing collision sample after its run. Run it through make_screens.sh,
which gives it an X display.

    make_screens.py [BUILD_FOLDER] [PROJECT]

BUILD_FOLDER is build-run, the users' build, unless given. Without a project
two vehicles of default data are set at a crossing and run for the window
pictures."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdrive  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IMAGES = os.path.join(SOURCE, "resources", "help", "ColvexE", "images")
SCREENS = os.path.join(SOURCE, "docs", "screens")

# Picture and the keys that show its window; "menu N" drops the main menu's
# N-th menu open (File is 0). Down skips the greyed items: with the two
# vehicles of default data the vehicle database and the vehicle
# administration are greyed.
WINDOWS = [
    ("start-values.png", ["F7"]),
    ("sequences.png", ["F6"]),
    ("impact.png", ["F8"]),
    ("diagrams.png", ["F2"]),
    ("values.png", ["F4"]),
    ("view3d.png", ["F9"]),
    ("recorder.png", ["shift+F6"]),
    ("vehicle-data.png", ["menu 4", "Down", "Down", "Right", "Return"]),
    # Analysis > Kinematics, then a click on its second tab, the pedestrian case.
    ("kinematics.png", ["menu 7", "Down", "Return", "in-window 120 37"]),
    ("fe-model.png", ["menu 8"] + ["Down"] * 6 + ["Return"]),
    # Vehicle > Multibody system... with the pedestrian model opened and no
    # vehicle: Down skips the vehicle database, the administration, Remove
    # and the occupant simulation, all greyed. The preview seen from the front.
    ("multibody.png", ["menu 4", "Down", "Down", "Down", "Down", "Return", "in-window 408 497"]),
]

# Pictures whose program opens a shipped file at its start, in place of the
# two vehicles.
OPENED_AT_START = {
    "multibody.png": os.path.join("samples", "multibody", "Pedestrian model.mbdef"),
}

# The main menu's menus from left to right, as the English menu names them.
MENU_NAMES = ["file", "edit", "view", "draw", "vehicle", "simulation", "impact", "analysis", "windows", "tools",
              "help"]
# The middle of each menu's title in the main window, in the fonts of the X
# display that make_screens.sh starts.
MENU_TITLE_X = [18, 59, 103, 152, 209, 284, 357, 423, 496, 558, 606]


def top_windows():
    """{id: (name, x, y, w, h)} of the viewable top-level windows."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        m = re.match(r'\s+(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\)).*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
        if not m:
            continue
        wid, name = m.group(1), m.group(2) or ""
        w, h = int(m.group(3)), int(m.group(4))
        info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
        if "IsViewable" not in info or w < 60 or h < 40:
            continue
        ax = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        ay = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        found[wid] = (name, ax, ay, w, h)
    return found


def dismiss_assertions(display):
    """Answers the toolkit's assertion dialogs of a debug build with Continue;
    True when there was one."""
    found = False
    for _ in range(5):
        asserts = [v for v in top_windows().values() if v[0] == "colvex100" and v[3] > 600 and v[4] < 200]
        if not asserts:
            return found
        name, x, y, w, h = asserts[0]
        print("answered an assertion dialog of the program with Continue")
        display.click(x + w - 45, y + h - 28, 1.0)
        found = True
    return found


def main_window():
    for wid, (name, x, y, w, h) in top_windows().items():
        if name.startswith("Colvex") and w > 600:
            return wid, (x, y, w, h)
    return None, None


def ctl(build, *args):
    return subprocess.run([os.path.join(build, "bin", "colvexctl"), *map(str, args)],
                          capture_output=True, text=True).stdout.strip()


def set_up_vehicles(build, work):
    """Two vehicles of default data that meet at a crossing."""
    for i, (x, y, yaw, speed) in enumerate([(-30.0, 0.0, 0.0, 50.0), (0.0, -25.0, 90.0, 40.0)]):
        path = os.path.join(work, "vehicle%d.dat" % (i + 1))
        open(path, "w").close()
        for _ in range(20):
            if "true" in ctl(build, "LoadCarDefinition", i, path):
                break
            time.sleep(1)
        else:
            print("vehicle", i + 1, "could not be loaded")
        for param, value in ((155, x), (156, y), (141, yaw), (295, speed)):
            ctl(build, "SetParameterDouble", i, param, value)
    ctl(build, "StartPosNewSim")
    ctl(build, "Simulate", 1.5)


def press(display, frame, keys):
    x, y, w, h = frame
    # The plan view takes the keys; a menu takes them by its own click.
    if not keys[0].startswith("menu "):
        display.click(x + w * 2 // 3, y + h * 3 // 4, 0.5)
    for key in keys:
        if key.startswith("menu "):
            # A click on the menu's title: the arrow keys would skip the greyed menus.
            display.click(x + MENU_TITLE_X[int(key.split()[1])], y + 12, 2.0)
        else:
            display.key(key, 0.5)


def crop_new_window(display, frame, path, keys):
    """Presses the keys, then clicks "in-window X Y" at a point of the window
    they opened, and takes the picture of that window."""
    before = top_windows()
    press(display, frame, [k for k in keys if not k.startswith("in-window ")])
    time.sleep(2.5)
    if dismiss_assertions(display):
        time.sleep(1.5)

    def opened():
        found = [v for k, v in top_windows().items() if k not in before and not v[0].startswith("Colvex")]
        return [v for v in found if v[3] > 150 and v[4] > 100]
    for key in keys:
        if key.startswith("in-window ") and opened():
            name, x, y, w, h = max(opened(), key=lambda v: v[3] * v[4])
            dx, dy = map(int, key.split()[1:])
            display.click(x + dx, y + dy, 1.5)
    new = opened()
    if not new:
        print("no window for", keys, "- picture", os.path.basename(path), "kept as it was")
        if os.environ.get("COLVEX_SCREENS_DEBUG"):
            xdrive.capture(path + ".debug.png")
        display.key("Escape", 0.5)
        return False
    name, x, y, w, h = max(new, key=lambda v: v[3] * v[4])
    xdrive.capture(path, (x, y, w, h), colours=256)
    print("made", os.path.relpath(path, SOURCE), "from", repr(name), "%dx%d" % (w, h))
    return True


def menus(display, frame):
    """Each menu of the main menu dropped open, one picture each."""
    x0, y0, w, h = frame
    display.click(x0 + w * 2 // 3, y0 + h * 3 // 4, 0.5)
    display.click(x0 + 18, y0 + 12, 1.5)
    taken = set()
    for n, menu_name in enumerate(MENU_NAMES):
        if dismiss_assertions(display):
            time.sleep(1.0)
        popups = {k: v for k, v in top_windows().items()
                  if not v[0].startswith("Colvex") and v[2] < y0 + 60 and not (v[3] > 600 and v[4] < 200)}
        fresh = [v for k, v in popups.items() if k not in taken] or list(popups.values())
        if not fresh:
            print("no menu", n + 1)
            break
        name, px, py, pw, ph = max(fresh, key=lambda v: v[3] * v[4])
        taken.update(popups)
        left = max(x0, px - 10)
        right = min(x0 + w, px + pw + 10)
        bottom = max(py + ph, y0 + 40) + 4
        path = os.path.join(SCREENS, "menu-%s.png" % menu_name)
        xdrive.capture(path, (left, y0, right - left, bottom - y0), colours=256)
        print("made", os.path.relpath(path, SOURCE))
        display.key("Right", 1.0)
    display.key("Escape", 0.3)
    display.key("Escape", 0.3)


def new_window(before, seconds):
    """The largest top-level window that was not in before, waited for."""
    for _ in range(seconds * 2):
        time.sleep(0.5)
        new = [v for k, v in top_windows().items() if k not in before and v[3] > 300 and v[4] > 200]
        if new:
            return max(new, key=lambda v: v[3] * v[4])
    return None


def window_pid(name):
    """The process of the top-level window named name, by its _NET_WM_PID."""
    for wid, v in top_windows().items():
        if v[0] == name:
            out = subprocess.run(["xprop", "-id", wid, "_NET_WM_PID"], capture_output=True, text=True).stdout
            m = re.search(r"= (\d+)", out)
            return int(m.group(1)) if m else None
    return None


# Where the Getting started link of the navigation line lies in the browser
# window, from its corner.
HELP_LINK = (137, 62)


def help_page(display, frame):
    """Help > Help topics opens the guide's contents in the desktop's browser;
    the contents' Getting started link opens the page a newcomer reads first."""
    before = top_windows()
    press(display, frame, ["menu 10", "Down", "Return"])
    browser = new_window(before, 30)
    if not browser:
        print("no browser window for Help > Help topics")
        xdrive.capture(os.path.join(SCREENS, "help-getting-started.png.debug.png"))
        return
    name, x, y, w, h = browser
    time.sleep(3)
    display.click(x + HELP_LINK[0], y + HELP_LINK[1], 3.0)
    found = [v for v in top_windows().values() if v[1:] == browser[1:]]
    name = found[0][0] if found else name
    path = os.path.join(SCREENS, "help-getting-started.png")
    xdrive.capture(path, (x, y, w, h), colours=256)
    print("made", os.path.relpath(path, SOURCE), "from", repr(name), "%dx%d" % (w, h))
    pid = window_pid(name)
    if pid:
        os.kill(pid, 15)


# The simulation bar's Run to the end and Last stored time in the main window.
RUN_TO_THE_END = (925, 45)
LAST_STORED_TIME = (949, 45)


def sample_collision(display, frame):
    """File > Open a sample > Crossing collision, then Run to the end and Last
    stored time: the rest positions and the tyre marks of the run at the
    crossing."""
    x, y, w, h = frame
    # The forward impact comes up beside the plan view, where it stays.
    press(display, frame, ["menu 0"] + ["Down"] * 4 + ["Right", "Down", "Return"])
    time.sleep(5)
    # The simulation bar's buttons: the menu's keys go astray while a run is busy.
    for button, wait in ((RUN_TO_THE_END, 10), (LAST_STORED_TIME, 3)):
        display.click(x + button[0], y + button[1], wait)
    time.sleep(2)
    path = os.path.join(SCREENS, "sample-collision.png")
    # The whole screen: the frame and the forward impact beside its plan view.
    xdrive.capture(path, colours=256)
    print("made", os.path.relpath(path, SOURCE))


def session(build, project, work, run, vehicles=True):
    """Starts the program with two vehicles (or the project), runs run(display,
    frame) and ends it: each window is taken from a fresh program, whose
    focus and windows no picture before it has moved."""
    # A fresh profile: the program killed last time would offer its recovery.
    shutil.rmtree(os.path.join(work, "state"), ignore_errors=True)
    os.makedirs(os.path.join(work, "state"), mode=0o700)
    with open(os.path.join(work, "home", ".config", "colvex", "KZV.ini"), "w") as ini:
        ini.write("[PARAMETERS]\nDOLANGUAGESEL=0\nRECOVER=0\nAUTOCHECKFORUPDATES=0\n")
    args = [os.path.join(build, "bin", "colvex100")] + ([project] if project else [])
    program = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wid = frame = None
        for _ in range(150):
            time.sleep(1)
            wid, frame = main_window()
            if wid and ctl(build, "GetBusy"):
                break
        if not wid:
            sys.exit("the program's window did not come")
        time.sleep(2)
        if not project and vehicles:
            set_up_vehicles(build, work)
        run(xdrive.Display(), frame)
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build-run"))
    project = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    work = tempfile.mkdtemp(prefix="colvex-screens-")
    os.environ.update(HOME=os.path.join(work, "home"), XDG_STATE_HOME=os.path.join(work, "state"),
                      XDG_RUNTIME_DIR=os.path.join(work, "run"),
                      XDG_CONFIG_HOME=os.path.join(work, "home", ".config"), ASAN_OPTIONS="detect_leaks=0")
    for d in ("home/.config/colvex", "state", "run"):
        os.makedirs(os.path.join(work, d), mode=0o700, exist_ok=True)
    os.makedirs(IMAGES, exist_ok=True)
    only = os.environ.get("COLVEX_SCREENS_ONLY", "")
    try:
        def whole(display, frame):
            xdrive.capture(os.path.join(IMAGES, "plan-view.png"), frame, colours=256)
            # The bars with the time controls of the simulation.
            x, y, w, h = frame
            xdrive.capture(os.path.join(IMAGES, "simulation.png"), (x, y, w, 140), colours=256)
            menus(display, frame)
        if not only or "main" in only.split(","):
            session(build, project, work, whole)
        for picture, run in (("help-getting-started.png", help_page), ("sample-collision.png", sample_collision)):
            if not only or picture in only.split(","):
                session(build, None, work, run, vehicles=False)
        for picture, keys in WINDOWS:
            if only and picture not in only.split(","):
                continue
            opened = os.path.join(build, "bin", OPENED_AT_START[picture]) if picture in OPENED_AT_START else project
            session(build, opened, work,
                    lambda display, frame: crop_new_window(display, frame, os.path.join(IMAGES, picture), keys))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
