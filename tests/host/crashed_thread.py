# Sourced by gdb (its Python): crashed_thread(PATH) writes the stack of the
# thread gdb has selected - the one a fatal signal stopped, in a live process
# or in a core - one frame a line: number, address, function (?? when
# unknown), source line where known, and the shared object it lies in, so
# that a frame in a stripped module still names its module. It writes nothing
# when no thread is there (the process exited).
import gdb


def crashed_thread(path):
    thread = gdb.selected_thread()
    if thread is None or not thread.is_valid():
        return
    # Where gdb ran the process, it read no module's symbols on the way
    # (that slows a start with many modules); it reads them now.
    gdb.execute("sharedlibrary", to_string=True)
    lines = []
    try:
        signal = str(gdb.parse_and_eval("$_siginfo.si_signo"))
    except gdb.error:
        signal = "?"
    frame = gdb.newest_frame()
    while frame is not None and len(lines) < 60:
        pc = frame.pc()
        where = ""
        sal = frame.find_sal()
        if sal.symtab is not None:
            where = " at %s:%d" % (sal.symtab.filename, sal.line)
        module = gdb.solib_name(pc)
        lines.append("#%-2d 0x%016x in %s%s%s" % (len(lines), pc, frame.name() or "??", where,
                                                   " from " + module if module else ""))
        try:
            frame = frame.older()
        except gdb.error:
            break
    with open(path, "w") as out:
        out.write("signal %s, thread %d (LWP %d)\n" % (signal, thread.num, thread.ptid[1]))
        out.write("\n".join(lines) + "\n")
