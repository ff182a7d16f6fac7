#!/usr/bin/env python3
"""A whole lesson through AT-SPI alone, as a screen reader drives the player.

The real player runs on the demo program folder under Xvfb, in a D-Bus session of its own with
the accessibility bus; this script finds every control by its role and name, acts through the
controls' actions (Press, Toggle), types through the editable-text interface and reads through
the text and value interfaces, never with a mouse or a key:

  choose the coffee course in the course list, register as a new learner, turn to page 2 and
  follow its link to the pre-test, answer its first question and go through it to its finish, read the result and close it;
  open the module menu, open a module's topics and go to a topic, turn a page; read the progress
  view (the course's percentage, visited modules said in words, named lists, scores and bar);
  open and close the glossary; go to a page with a link and follow it (to a page with a
  picture, read by its name); leave the player.

Every action must answer the screen reader within 2 s (a window opened by it runs after the
call has returned), and what it opens must show within a few seconds.

Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing). With LUMO_REQUIRE_ATSPI=1 a
missing tool fails the test instead of skipping it.

  whole_lesson.py --player BIN --demo DIR --reg LUMO_REG
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_session import PlayerOnBus, children, descendants, main, role_and_name, showing  # noqa: E402

ANSWER_LIMIT_S = 2.0   # a screen reader's call must be answered within this
SHOW_LIMIT_S = 15.0    # what an action opens must show within this


class Failed(Exception):
    pass


class Reader:
    """The screen reader's side: find by role and name, act, read."""

    def __init__(self, session):
        self.session = session
        self.slowest = (0.0, "")
        self.actions = 0

    def app(self):
        deadline = time.monotonic() + 60  # the player's start on a busy machine
        while True:
            app = self.session.application()
            if app is not None:
                return app
            if self.session.ended() or time.monotonic() > deadline:
                raise Failed("no LUMO application on the accessibility bus")
            time.sleep(0.2)

    def windows(self):
        """The player's windows on show, the one opened last first."""
        shown = [w for w in children(self.app()) if showing(w)]
        return list(reversed(shown))

    def find(self, role, name=None, within=None, starts=False, timeout=SHOW_LIMIT_S):
        """The first object on show of that role (and name, or a name the test `name` takes),
        waiting until one shows."""
        deadline = time.monotonic() + timeout
        while True:
            if self.session.ended():
                raise Failed(f"the player ended (exit code {self.session.player.returncode}) "
                             f"while looking for {role} {name!r}")
            for top in ([within] if within is not None else self.windows()):
                for node in [top] + list(descendants(top, limit=14)):
                    r, n = role_and_name(node)
                    if r != role or not showing(node):
                        continue
                    if (name is None or (callable(name) and name(n)) or n == name
                            or (starts and n.startswith(name))):
                        return node
            if time.monotonic() > deadline:
                seen = [role_and_name(n) for w in self.windows() for n in descendants(w) if showing(n)]
                raise Failed(f"no {role} {name!r} on show within {timeout:.0f} s; on show: {seen}")
            time.sleep(0.1)

    def gone(self, node, timeout=SHOW_LIMIT_S):
        deadline = time.monotonic() + timeout
        while showing(node):
            if time.monotonic() > deadline:
                raise Failed(f"{role_and_name(node)} still on show after {timeout:.0f} s")
            time.sleep(0.1)

    def act(self, node, action="Press"):
        """Runs the action and checks that the call was answered in time."""
        deadline = time.monotonic() + SHOW_LIMIT_S
        while True:
            a = node.queryAction()
            names = [a.getName(i) for i in range(a.nActions)]
            if action in names:
                break
            if time.monotonic() > deadline:
                raise Failed(f"{role_and_name(node)} offers no {action} action (it offers {names})")
            time.sleep(0.1)
        what = f"{action} on {role_and_name(node)}"
        start = time.monotonic()
        try:
            a.doAction(names.index(action))
        except Exception as error:  # the screen reader's call timed out
            raise Failed(f"{what} got no answer in {time.monotonic() - start:.1f} s: {error}")
        took = time.monotonic() - start
        self.actions += 1
        if took > self.slowest[0]:
            self.slowest = (took, what)
        if took > ANSWER_LIMIT_S:
            raise Failed(f"{what} answered after {took:.1f} s")

    def press(self, role, name, **kw):
        self.act(self.find(role, name, **kw))

    @staticmethod
    def text_of(node):
        t = node.queryText()
        return t.getText(0, t.characterCount)

    def wait_text(self, node, pred, what, timeout=SHOW_LIMIT_S):
        deadline = time.monotonic() + timeout
        while True:
            text = self.text_of(node)
            if pred(text):
                return text
            if time.monotonic() > deadline:
                raise Failed(f"{what}: the text reads {text[:200]!r}")
            time.sleep(0.1)

    def type_into(self, node, text):
        node.queryEditableText().setTextContents(text)


def main_window(r):
    return r.find("document frame").parent  # the page text lies in the main window's page area


def page_text(r, header):
    """The page text once the page titled `header` is on show."""
    deadline = time.monotonic() + SHOW_LIMIT_S
    while True:
        page = r.find("document frame")
        if page.name == header:
            return page
        if time.monotonic() > deadline:
            raise Failed(f"the page text is named {page.name!r}, not {header!r}")
        time.sleep(0.1)


def counter(number):
    """The question counter of the 15 pre-test questions (its "of" in either spelling)."""
    return lambda name: name.lower() == f"question {number} of 15"


def test_window(r, label):
    """The question window that shows the label."""
    node = label
    while node is not None and role_and_name(node)[0] != "dialog":
        node = node.parent
    if node is None:
        raise Failed(f"{role_and_name(label)} lies in no dialog")
    return node


def answer_controls(window):
    return [n for n in descendants(window) if role_and_name(n)[0] in ("radio button", "check box") and showing(n)]


def take_module_test(r):
    """Each question: the first answer (or a typed one), submit, read the feedback, next."""
    test = test_window(r, r.find("label", lambda n: n.lower().startswith("question 1 of")))
    for number in range(1, 6):
        r.find("label", lambda n: n.lower() == f"question {number} of 5", within=test)
        answers = answer_controls(test)
        if answers:
            r.act(answers[0], "Toggle")
        else:
            r.type_into(r.find("text", None, within=test), "airtight and dark")
        r.press("push button", "submit", within=test)
        r.press("push button", "next", within=test)
    r.find("label", "You answered", within=test, starts=True)
    r.press("push button", "close", within=test)
    r.gone(test)


def open_progress_view(r):
    """Opens the progress view from the toolbar; reads its percentage and the names of its
    lists, score boxes and bar. The window and its module list."""
    r.press("push button", "toolbar")
    r.press("push button", "Check my progress")
    status = r.find("dialog", "check progress")
    bar = r.find("progress bar", "Course progress", within=status)
    percent = bar.queryValue().currentValue
    print("course progress:", percent)
    if not 0 < percent < 100:
        raise Failed(f"the course progress reads {percent}")
    modules = r.find("table", "Modules", within=status)
    r.find("table", "Topics", within=status)
    for box in ("Best score", "Latest score"):
        r.find("text", box, within=status)
    return status, modules


def close_progress_view(r, status):
    r.press("push button", "close", within=status)
    r.gone(status)


def lesson(r):
    # The course list: Toggle on an item chooses it, and OK becomes pressable.
    r.act(r.find("list item", "Coffee_Brewing"), "Toggle")
    r.find("combo box", "Coffee_Brewing")
    r.press("push button", "OK")

    # No learner yet: the sign-in window, then registration.
    signin = r.find("dialog", "Sign in")
    r.press("push button", "register", within=signin)
    form = r.find("dialog", "Register as a new learner")
    r.type_into(r.find("text", "First name", within=form), "Ann")
    r.type_into(r.find("text", "Last name", within=form), "Smith")
    r.type_into(r.find("text", "E-mail", within=form), "ann@example.org")
    r.press("push button", "sign in", within=form)
    r.gone(form)

    # Page 1, read as text.
    page = page_text(r, "Coffee Beans: Welcome to the course")
    r.wait_text(page, lambda t: "brew a really good cup of coffee" in t, "page 1")

    # Next to page 2, which tells how the course goes and links to the pre-test: the link's
    # Press returns, then the test window opens over the pre-test's page.
    r.press("push button", "Next page")
    page = r.find("document frame")
    r.act(r.find("link", "take the pre-test", within=page))
    test = test_window(r, r.find("label", counter(1)))
    # No answer control that carries no answer is seen: only the question's own answers.
    answers = answer_controls(test)
    if not answers or any(not role_and_name(n)[1] for n in answers):
        raise Failed(f"the first question's answers read {[role_and_name(n) for n in answers]}")
    r.act(answers[0], "Toggle")
    for number in range(2, 16):
        r.press("push button", "next", within=test)
        r.find("label", counter(number), within=test)
    finish = r.find("push button", "finish", within=test)
    r.act(finish)
    result = r.find("label", "You answered", within=test, starts=True)
    print("pre-test result:", result.name)
    r.press("push button", "close", within=test)
    r.gone(test)

    # The module menu, a module's topics, a topic; then a page on.
    r.press("push button", "Modules")
    r.press("push button", "Coffee Beans")
    r.press("push button", "Arabica and Robusta")
    page = page_text(r, "Coffee Beans: Arabica and Robusta")
    r.wait_text(page, lambda t: "Two species in your cup" in t, "the topic's page")
    r.press("push button", "Next page")
    page = page_text(r, "Coffee Beans: Arabica and Robusta")
    r.wait_text(page, lambda t: "Where coffee grows" in t, "the page after the topic's first")

    # The progress view: the course's percentage, the modules visited and not said in words.
    status, modules = open_progress_view(r)
    rows = [role_and_name(c)[1] for c in descendants(modules) if role_and_name(c)[0] in ("table cell", "list item")]
    if "Coffee Beans, Visited" not in rows or "Grind and Water, Not yet visited" not in rows:
        raise Failed(f"the module list reads {rows}")
    close_progress_view(r, status)

    # On to the module's test, past a page with a picture, read by its file name.
    for _ in range(3):
        r.press("push button", "Next page")
    page_text(r, "Coffee Beans: Roasting")
    r.find("image", "roast levels")
    r.press("push button", "Next page")
    r.press("push button", "Next page")
    take_module_test(r)

    # The progress view once more: the tested module's scores are read with it.
    status, modules = open_progress_view(r)
    scores = [c.description for c in descendants(modules) if role_and_name(c)[1] == "Coffee Beans, Visited"]
    if not scores or not scores[0].startswith("Best score: ") or ", Latest score: " not in scores[0]:
        raise Failed(f"the tested module's scores read {scores}")
    print("module scores:", scores[0])
    close_progress_view(r, status)

    # The glossary: opened, read, closed.
    r.press("push button", "toolbar")
    r.press("push button", "Glossary")
    glossary = r.find("dialog", "Glossary")
    r.find("table cell", "Acidity", within=glossary)
    r.press("push button", "close", within=glossary)
    r.gone(glossary)

    # A page with a link: the link is a child of the page text, and its Press follows it.
    r.press("push button", "Modules")
    r.press("push button", "Brewing Methods")
    r.press("push button", "Pour-over")
    page_text(r, "Brewing Methods: Pour-over")
    r.press("push button", "Next page")
    page = r.find("document frame")
    r.wait_text(page, lambda t: "Fine-tuning your pour-over" in t, "the page after Pour-over")
    link = r.find("link", "grind size topic", within=page)
    r.act(link)
    page = page_text(r, "Grind and Water: Grind size")
    r.wait_text(page, lambda t: "Why grind size matters" in t, "the page the link leads to")
    r.find("image", "grind sizes")

    # Leaving: the exit question, answered OK; the player ends.
    r.press("push button", "Leave the course")
    question = r.find("alert", None)
    r.press("push button", "OK", within=question)
    deadline = time.monotonic() + SHOW_LIMIT_S
    while not r.session.ended():
        if time.monotonic() > deadline:
            raise Failed("the player did not end after the exit question's OK")
        time.sleep(0.1)
    if r.session.player.returncode != 0:
        raise Failed(f"the player ended with exit code {r.session.player.returncode}")


def inner(args):
    with PlayerOnBus(args.program, args.launcher) as session:
        r = Reader(session)
        try:
            lesson(r)
        except Failed as failure:
            print(f"FAIL: {failure}")
            return 1
        took, what = r.slowest
        print(f"PASS: a whole lesson over AT-SPI, {r.actions} actions, the slowest answered in "
              f"{took * 1000:.0f} ms ({what})")
        return 0


if __name__ == "__main__":
    main(__file__, inner, timeout=400)
