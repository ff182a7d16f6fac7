#!/usr/bin/env python3
"""Builds the demo program folder: interface text, glossary, help pages, skin, sounds and the
demo course packages, from the sources beside this script.

    make_demo.py --src DEMO_SOURCE --out DEMO_FOLDER --skin-tool LUMO_SKIN [--scrambler TOOL]
                 [--movies MOVIES]

Course sources (courses/<Name>/):
  course.txt        the pages, in order (grammar below)
  Links.txt         copied to Content/Links.txt
  Questions/*.txt   plain question files, scrambled into Content/Questions/
  Repository/       copied as it is into the package's Repository folder
  repository_pictures.txt  lines "FILE.jpg ILLUSTRATION": pictures drawn into the Repository
  documents/*.txt   rendered to PDF into the Repository folder (and the program folder's)
  splash.txt        line 1: the course title on the splash picture, line 2: its illustration

course.txt: a page starts with a line "=== KIND" (MOD, TOP, PGE, PRT, SAT, FIN, SUR). Header
lines follow: "module: title" and "topic: title" (MOD takes both, TOP a topic), "pic: HOLDER
NAME.jpg LEFT TOP" (a picture holder; NAME is an illustration of lumo-skin), "swf: FILE LEFT
TOP" (a Flash movie, copied from the MOVIES folder that the build made). Then the body: "# " and
"## " headings, "- " bullets, "1. " numbered items, "| a | b" table rows (the first row of a
table is its header), "[img NAME]" an embedded illustration, blank lines between paragraphs,
**bold** and //italic// inside text.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

TWIPS_PER_PIXEL = 15
PAGE_KINDS = ("MOD", "TOP", "PGE", "PRT", "SAT", "FIN", "SUR")


class DemoError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# RTF writing

def rtf_escape(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            try:
                b = ch.encode("cp1252")
                out.append("\\'%02x" % b[0])
            except UnicodeEncodeError:
                out.append("\\u%d?" % (ord(ch) if ord(ch) < 32768 else ord(ch) - 65536))
    return "".join(out)


def rtf_inline(text):
    """**bold** and //italic// inside a line of text."""
    parts = re.split(r"(\*\*.+?\*\*|//.+?//)", text)
    out = []
    for part in parts:
        if part.startswith("**") and part.endswith("**") and len(part) > 4:
            out.append("{\\b " + rtf_escape(part[2:-2]) + "}")
        elif part.startswith("//") and part.endswith("//") and len(part) > 4:
            out.append("{\\i " + rtf_escape(part[2:-2]) + "}")
        else:
            out.append(rtf_escape(part))
    return "".join(out)


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise DemoError("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def rtf_picture(png):
    w, h = png_size(png)
    hexdata = png.hex()
    lines = [hexdata[i:i + 128] for i in range(0, len(hexdata), 128)]
    return ("{\\pict\\pngblip\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\n%s}"
            % (w, h, w * TWIPS_PER_PIXEL, h * TWIPS_PER_PIXEL, "\n".join(lines)))


RTF_HEADER = (
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}"
    "{\\f2\\fnil\\fcharset2 Symbol;}}\n"
    "{\\colortbl ;\\red40\\green44\\blue102;\\red102\\green102\\blue255;\\red64\\green64\\blue64;"
    "\\red204\\green204\\blue255;}\n"
    "\\viewkind4\\uc1\\margl720\\margr720\n")


def rtf_body(lines, pictures, right_indent=0):
    """Turns body markup lines into RTF paragraphs. pictures(name) gives PNG bytes."""
    out = []
    ri = "\\ri%d" % right_indent if right_indent else ""
    para = []
    table = []
    numbered = [0]

    def flush_para():
        if para:
            out.append("\\pard%s\\sa140\\sl276\\slmult1\\f0\\fs24\\cf3 %s\\par\n"
                       % (ri, rtf_inline(" ".join(para))))
            para.clear()

    def flush_table():
        if not table:
            return
        cols = max(len(r) for r in table)
        width = 9000 if not right_indent else 7600
        colw = width // cols
        for i, row in enumerate(table):
            cells = row + [""] * (cols - len(row))
            shade = "\\clcbpat4" if i == 0 else ""
            out.append("\\trowd\\trgaph108\\trleft108")
            for c in range(cols):
                out.append("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                           "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10%s\\cellx%d"
                           % (shade, 108 + colw * (c + 1)))
            out.append("\n\\pard\\intbl\\f0\\fs22\\cf3 ")
            for cell in cells:
                text = rtf_inline(cell)
                out.append(("{\\b %s}" % text if i == 0 else text) + "\\cell ")
            out.append("\\row\n")
        out.append("\\pard\\sa60\\par\n")
        table.clear()

    for raw in lines:
        line = raw.rstrip()
        if not line.startswith("| "):
            flush_table()
        if not re.match(r"\d+\. ", line):
            numbered[0] = 0
        if line == "":
            flush_para()
        elif line.startswith("## "):
            flush_para()
            out.append("\\pard%s\\sb120\\sa80\\keepn\\f0\\fs28\\b\\cf1 %s\\b0\\par\n"
                       % (ri, rtf_inline(line[3:])))
        elif line.startswith("# "):
            flush_para()
            out.append("\\pard%s\\sa160\\keepn\\f0\\fs36\\b\\cf1 %s\\b0\\par\n"
                       % (ri, rtf_inline(line[2:])))
        elif line.startswith("- "):
            flush_para()
            out.append("\\pard%s{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt\\pnindent360"
                       "{\\pntxtb\\bullet}}\\fi-360\\li720\\sa60\\f0\\fs24\\cf3 %s\\par\n"
                       % (ri, rtf_inline(line[2:])))
        elif re.match(r"\d+\. ", line):
            flush_para()
            numbered[0] += 1
            text = line.split(". ", 1)[1]
            out.append("\\pard%s{\\pntext\\f0 %d.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1"
                       "\\pnindent360{\\pntxta .}}\\fi-360\\li720\\sa60\\f0\\fs24\\cf3 %s\\par\n"
                       % (ri, numbered[0], rtf_inline(text)))
        elif line.startswith("| "):
            flush_para()
            table.append([c.strip() for c in line[1:].rstrip("|").split("|")])
        elif line.startswith("[img ") and line.endswith("]"):
            flush_para()
            out.append("\\pard%s\\qc\\sa140 %s\\par\n" % (ri, rtf_picture(pictures(line[5:-1]))))
        else:
            para.append(line)
    flush_para()
    flush_table()
    return "".join(out)


def rtf_document(body):
    return (RTF_HEADER + body + "}\n").encode("ascii")


# ---------------------------------------------------------------------------------------------
# Course sources

class Page:
    def __init__(self, kind, line_no):
        self.kind = kind
        self.line_no = line_no
        self.module = None
        self.topic = None
        self.media = []     # companion media lines
        self.body = []
        self.has_picture = False


def parse_course(path):
    """The pages of a course source, and its names: lines "name: WHAT NAME" before the first
    page give the package's own spelling of a file or folder name ("name: images Images"),
    since packages made on Windows spell them in any letter case."""
    pages = []
    names = {"images": "images", "links": "Links.txt", "questions": "Questions"}
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not pages and line.startswith("name: "):
                what, name = line[6:].split()
                if what not in names:
                    raise DemoError("%s:%d: unknown name %r" % (path, n, what))
                names[what] = name
                continue
            if line.startswith("=== "):
                kind = line[4:].strip()
                if kind not in PAGE_KINDS:
                    raise DemoError("%s:%d: unknown page kind %r" % (path, n, kind))
                pages.append(Page(kind, n))
                continue
            if not pages:
                if line.strip():
                    raise DemoError("%s:%d: text before the first page" % (path, n))
                continue
            page = pages[-1]
            m = re.match(r"(module|topic|pic|swf): (.*)$", line)
            if m and not page.body:
                key, value = m.group(1), m.group(2).strip()
                if key == "module":
                    page.module = value
                elif key == "topic":
                    page.topic = value
                elif key == "pic":
                    holder, name, left, top = value.split()
                    page.media += [holder, name, left, top]
                    page.has_picture = True
                else:
                    movie, left, top = value.split()
                    page.media += [movie, left, top]
                continue
            page.body.append(line)
    for p in pages:
        if p.kind == "MOD" and not (p.module and p.topic):
            raise DemoError("%s:%d: a MOD page needs module: and topic:" % (path, p.line_no))
        if p.kind == "TOP" and not p.topic:
            raise DemoError("%s:%d: a TOP page needs topic:" % (path, p.line_no))
    if not pages or pages[0].kind != "MOD":
        raise DemoError("%s: the first page must be a MOD page" % path)
    return pages, names


def page_file_stems(pages):
    """Page number, module number and link key (the page's place in its module) per page.
    Modules are numbered from 0: the player gives the test of module N the question slot N + 1,
    that is the file Module<N+1>.txt, so the first module (Module1.txt) is module 0."""
    stems = []
    module = -1
    key = 0
    for number, p in enumerate(pages, 1):
        if p.kind == "MOD":
            module += 1
            key = 0
        key += 1
        stems.append("%04d%04d%04d%s" % (number, module, key, p.kind))
    return stems


def media_entries(pages):
    """The file names of the pages' media lines: (movies, pictures). A movie entry is three
    lines (file, left, top), a picture entry four (holder, file, left, top)."""
    movies, pictures = set(), set()
    for p in pages:
        media = p.media
        i = 0
        while i < len(media):
            if ".swf" in media[i]:
                movies.add(media[i])
                i += 3
            else:
                pictures.add(media[i + 1])
                i += 4
    return movies, pictures


def media_picture_names(pages):
    return media_entries(pages)[1]


def media_movie_names(pages):
    return media_entries(pages)[0]


def embedded_picture_names(lines):
    return {l.strip()[5:-1] for l in lines if l.strip().startswith("[img ") and l.strip().endswith("]")}


# ---------------------------------------------------------------------------------------------
# Building

class Builder:
    def __init__(self, args):
        self.src = os.path.abspath(args.src)
        self.out = os.path.abspath(args.out)
        self.skin_tool = args.skin_tool
        self.scrambler = args.scrambler or args.skin_tool
        self.movies = args.movies
        self.work = tempfile.mkdtemp(prefix="lumo-demo-")
        self.png_cache = {}

    def run(self, *cmd):
        result = subprocess.run(list(cmd), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            raise DemoError("%s failed: %s" % (" ".join(cmd), result.stderr.strip()))

    def skin(self, *args):
        self.run(self.skin_tool, *args)

    def illustration_png(self, name):
        if name not in self.png_cache:
            path = os.path.join(self.work, name + ".png")
            self.skin("--illustration", name, path)
            with open(path, "rb") as f:
                self.png_cache[name] = f.read()
        return self.png_cache[name]

    def scramble(self, src, dst):
        if os.path.basename(self.scrambler).startswith("lumo-skin"):
            self.run(self.scrambler, "--scramble", src, dst)
        else:
            self.run(self.scrambler, src, dst)

    def write(self, rel, data):
        path = os.path.join(self.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def markup_rtf(self, source):
        with open(source, encoding="utf-8") as f:
            lines = f.read().splitlines()
        return rtf_document(rtf_body(lines, self.illustration_png))

    def build(self):
        os.makedirs(self.out, exist_ok=True)
        self.program_folder_files()
        courses_dir = os.path.join(self.src, "courses")
        for name in sorted(os.listdir(courses_dir)):
            if os.path.isfile(os.path.join(courses_dir, name, "course.txt")):
                self.course(name, os.path.join(courses_dir, name))
        shutil.rmtree(self.work, ignore_errors=True)

    def program_folder_files(self):
        for name in ("VB_Text.txt", "Glossary.txt"):
            with open(os.path.join(self.src, name), "rb") as f:
                data = f.read()
            data.decode("ascii")  # both are 8-bit files of the system code page: keep them ASCII
            self.write(name, data)
        self.write("aceGlossary.rtf", glossary_rtf(os.path.join(self.src, "Glossary.txt")))
        for name in ("RepositoryHelp", "StatusHelp"):
            self.write(name + ".rtf", self.markup_rtf(os.path.join(self.src, "help", name + ".txt")))
        gui = os.path.join(self.out, "GUIimages")
        shutil.rmtree(gui, ignore_errors=True)
        self.skin("--skin", gui)
        self.skin("--sounds", self.out)

    def course(self, name, src):
        pages, names = parse_course(os.path.join(src, "course.txt"))
        package = os.path.join(self.out, name + "_PCK")
        shutil.rmtree(package, ignore_errors=True)
        content = os.path.join(name + "_PCK", "Content")
        stems = page_file_stems(pages)
        for page, stem in zip(pages, stems):
            body = rtf_body(page.body, self.illustration_png, 5600 if page.has_picture else 0)
            self.write(os.path.join(content, stem + ".rtf"), rtf_document(body))
            lines = []
            if page.kind == "MOD":
                lines += [page.module, page.topic]
            elif page.kind == "TOP":
                lines += [page.topic]
            lines += page.media
            self.write(os.path.join(content, stem + ".txt"), ("\r\n".join(lines) + "\r\n").encode("cp1252"))
        images = os.path.join(self.out, content, names["images"])
        # Picture files are named in lower case; media lines may spell them otherwise.
        for pic in sorted({p.lower() for p in media_picture_names(pages)}):
            self.skin("--illustration", os.path.splitext(pic)[0], os.path.join(images, pic))
        # Movies are made by the build (lumo-swf, Haxe) into the movies folder.
        for movie in sorted(media_movie_names(pages)):
            made = os.path.join(self.movies or "", movie)
            if not self.movies or not os.path.isfile(made):
                raise DemoError("%s names the movie %s, which is not in the movies folder %s"
                                % (name, movie, self.movies or "(none given: --movies)"))
            os.makedirs(images, exist_ok=True)
            shutil.copyfile(made, os.path.join(images, movie))
        with open(os.path.join(src, "splash.txt"), encoding="utf-8") as f:
            title, motif = [l.strip() for l in f.read().splitlines()[:2]]
        self.skin("--splash", os.path.join(images, "splashScreen.jpg"), title, motif)
        with open(os.path.join(src, "Links.txt"), "rb") as f:
            self.write(os.path.join(content, names["links"]), f.read())
        questions = os.path.join(src, "Questions")
        for q in sorted(os.listdir(questions)):
            dst = os.path.join(self.out, content, names["questions"], q)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            self.scramble(os.path.join(questions, q), dst)
        repository = os.path.join(package, "Repository")
        shutil.copytree(os.path.join(src, "Repository"), repository)
        listing = os.path.join(src, "repository_pictures.txt")
        if os.path.exists(listing):
            with open(listing, encoding="utf-8") as f:
                for line in f:
                    if line.strip():
                        file_name, illustration = line.split()
                        self.skin("--illustration", illustration, os.path.join(repository, file_name))
        # A document named by a link ("name.pdf") is looked for in the program folder's
        # Repository; the course's own Repository holds it for the documents window.
        docs = os.path.join(src, "documents")
        for d in sorted(os.listdir(docs)):
            pdf = os.path.splitext(d)[0] + ".pdf"
            self.skin("--pdf", os.path.join(docs, d), os.path.join(repository, pdf))
            os.makedirs(os.path.join(self.out, "Repository"), exist_ok=True)
            shutil.copyfile(os.path.join(repository, pdf), os.path.join(self.out, "Repository", pdf))


def glossary_rtf(path):
    """The printable glossary: letter headings, terms in bold, definitions below them."""
    with open(path, encoding="ascii") as f:
        text = f.read().replace("\r", "").replace("\n", "")
    body = ["\\pard\\qc\\sa240\\f0\\fs40\\b\\cf1 Glossary\\b0\\par\n",
            "\\pard\\qc\\sa360\\f0\\fs22\\cf3 Coffee and tea terms of the LUMO demo courses\\par\n"]
    for m in re.finditer(r"([\^%~])([^\^%~]*)", text):
        marker, value = m.group(1), m.group(2)
        if marker == "^":
            for letter in value:
                body.append("\\pard\\sb240\\sa80\\keepn\\brdrb\\brdrs\\brdrw10\\brdrcf2"
                            "\\f0\\fs32\\b\\cf2 %s\\b0\\par\n" % rtf_escape(letter))
        elif marker == "%":
            body.append("\\pard\\sb80\\keepn\\f0\\fs24\\b\\cf1 %s\\b0\\par\n" % rtf_escape(value))
        else:
            body.append("\\pard\\li360\\sa80\\f0\\fs22\\cf3 %s\\par\n" % rtf_escape(value))
    return rtf_document("".join(body))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--skin-tool", required=True)
    ap.add_argument("--scrambler")
    ap.add_argument("--movies", help="folder of the Flash movies that pages name")
    ap.add_argument("--stamp")
    args = ap.parse_args()
    try:
        Builder(args).build()
    except (DemoError, OSError, ValueError, UnicodeError) as e:
        print("make_demo.py: %s" % e, file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("built\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
