#!/usr/bin/python3
"""Opens a template whose macro writes a marker file, in a private headless
LibreOffice started the way the report program starts it, twice: with the
report program's own load settings and with macros allowed. Both loads are
visible, since a hidden load fires no document event at all and would show
nothing. Prints one line per load, "<name> ran" or "<name> did not run".

Arguments: report-program-folder template-with-@MARKER@ work-folder
"""
import os
import sys
import time

# The report program is imported from the source tree, which a test run
# must leave as it found it: no byte code beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import quirn_report  # noqa: E402
import uno  # noqa: E402

ALWAYS_EXECUTE_NO_WARN = 4  # com.sun.star.document.MacroExecMode


def load_args(allow_macros):
    args = []
    for p in quirn_report.template_load_args():
        if p.Name == "Hidden":
            p.Value = False
        if p.Name == "MacroExecutionMode" and allow_macros:
            p.Value = ALWAYS_EXECUTE_NO_WARN
        args.append(p)
    return tuple(args)


def main():
    template, work = sys.argv[2], sys.argv[3]
    with open(template, encoding="utf-8") as f:
        text = f.read()
    office = quirn_report.Office("", os.path.join(work, "profile"), 120)
    office.start()
    loads = []
    try:
        for name, allow in (("program", False), ("allowed", True)):
            marker = os.path.join(work, name + ".ran")
            path = os.path.join(work, name + ".fodt")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace("@MARKER@", marker))
            doc = office.desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, load_args(allow))
            loads.append((name, marker, doc))
        # The allowed macro runs soon after its load; the other load came
        # first and has had at least as long.
        deadline = time.monotonic() + 60
        while not os.path.exists(loads[-1][1]) and time.monotonic() < deadline:
            time.sleep(0.1)
        for name, marker, doc in loads:
            print(name, "ran" if os.path.exists(marker) else "did not run")
            if doc is not None:
                doc.close(True)
    finally:
        office.stop()
        office.kill()


if __name__ == "__main__":
    main()
