#!/usr/bin/env python3
"""Types lines into an interactive command prompt on a terminal of its own, as a player does.

Usage: prompt.py [--check SHELL_COMMAND] [--interrupt-when SHELL_COMMAND] PROMPT LINES_FILE COMMAND...

Starts COMMAND (such as `wine cmd`) on a new pseudo-terminal, waits for PROMPT to begin a line,
then types each line of LINES_FILE, each once the prompt has come back after the one before, and
last `exit`. A line "^C" is not typed: once SHELL_COMMAND of --interrupt-when succeeds (it is
tried until it does, for a minute at most), Ctrl+C is pressed, as a player stops the command typed
on the line before; the prompt is waited for after it, but for a "^C" on the last line, since
Wine's console ends with a Ctrl+C. Prints what the terminal showed from the first prompt to the
last, with the terminal's control sequences taken out and its lines ending in a plain newline.
Ends with status 1 where a prompt does not come back within a minute, or where SHELL_COMMAND of
--check, run once the last line's prompt is back (or its Ctrl+C pressed) and before `exit` (which
ends what the prompt started on its terminal), fails.
"""
import argparse
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

PROMPT_WAIT_SECONDS = 60
# Wide and tall enough that no line of the program's is wrapped and nothing scrolls away.
ROWS, COLUMNS = 200, 250
CONTROL_SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")


def start_on_terminal(command):
    pid, terminal = pty.fork()
    if pid == 0:
        fcntl.ioctl(sys.stdout.fileno(), termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.execvp(command[0], command)
    return pid, terminal


def shown_text(output):
    text = CONTROL_SEQUENCE.sub(b"", output).decode("utf-8", "replace")
    return text.replace("\r\n", "\n").replace("\r", "")


class Terminal:
    def __init__(self, command, prompt):
        self.pid, self.fd = start_on_terminal(command)
        self.prompt = prompt
        self.output = b""
        self.exited = False

    def ended(self):
        self.exited = self.exited or os.waitpid(self.pid, os.WNOHANG) != (0, 0)
        return self.exited

    def prompts_shown(self):
        text = shown_text(self.output)
        return text.count("\n" + self.prompt) + text.startswith(self.prompt)

    def read_until_prompt_number(self, count, after):
        deadline = time.monotonic() + PROMPT_WAIT_SECONDS
        while self.prompts_shown() < count:
            left = deadline - time.monotonic()
            if left <= 0 or not self.read_some(left):
                sys.stdout.write(self.transcript())
                sys.exit(f"prompt.py: the prompt did not come back after: {after}")

    def read_some(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return False
        try:
            self.output += os.read(self.fd, 65536)
        except OSError:  # the terminal's last program ended
            return False
        return True

    def type_line(self, line):
        self.wait_for_console_to_read_keys()
        os.write(self.fd, line.encode() + b"\r")

    def press_ctrl_c(self, when):
        deadline = time.monotonic() + PROMPT_WAIT_SECONDS
        while subprocess.run(["sh", "-c", when], stdout=sys.stderr, check=False).returncode != 0:
            if time.monotonic() > deadline:
                sys.exit(f"prompt.py: this never came true, to press Ctrl+C: {when}")
            self.read_some(0.1)
        os.write(self.fd, b"\x03")

    # The console reads each key itself once it has taken the terminal out of its line mode; what
    # is typed before that, the terminal would echo and turn into other keys.
    def wait_for_console_to_read_keys(self):
        deadline = time.monotonic() + PROMPT_WAIT_SECONDS
        while termios.tcgetattr(self.fd)[3] & (termios.ICANON | termios.ECHO):
            if time.monotonic() > deadline:
                sys.exit("prompt.py: the console never took the terminal out of its line mode")
            self.read_some(0.05)

    # Read on while the prompt ends, so that nothing it still writes can fill the terminal and hold it.
    def wait_for_end(self):
        deadline = time.monotonic() + PROMPT_WAIT_SECONDS
        while not self.ended():
            if time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                sys.stdout.write(self.transcript())
                sys.exit("prompt.py: the prompt did not end after exit")
            self.read_some(0.1)

    def transcript(self):
        text = shown_text(self.output)
        first = text.find(self.prompt)
        last = text.rfind("\n" + self.prompt)
        return text[first : last + 1 + len(self.prompt)] if first >= 0 else text


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--check")
    arguments.add_argument("--interrupt-when", default="true")
    arguments.add_argument("prompt")
    arguments.add_argument("lines_file")
    arguments.add_argument("command", nargs=argparse.REMAINDER)
    options = arguments.parse_args()
    with open(options.lines_file, encoding="utf-8") as lines:
        typed = lines.read().splitlines()
    terminal = Terminal(options.command, options.prompt)
    terminal.read_until_prompt_number(1, "the start")
    prompts = 1
    for number, line in enumerate(typed):
        if line == "^C":
            terminal.press_ctrl_c(options.interrupt_when)
        else:
            terminal.type_line(line)
        if typed[number + 1 : number + 2] != ["^C"] and (line != "^C" or number + 1 < len(typed)):
            prompts += 1
            terminal.read_until_prompt_number(prompts, line)
    checked = options.check is None or subprocess.run(["sh", "-c", options.check], stdout=sys.stderr, check=False).returncode == 0
    if not terminal.ended():
        terminal.type_line("exit")
    terminal.wait_for_end()
    sys.stdout.write(terminal.transcript())
    if not checked:
        sys.exit(f"prompt.py: this failed with the prompt open: {options.check}")


if __name__ == "__main__":
    main()
