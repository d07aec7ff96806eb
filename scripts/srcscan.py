"""What the source checks share: the source files below src/ and their code with comments
and literals blanked out."""
import os
import re

# Where a comment or a literal may begin; the code between is copied whole.
literal_start = re.compile(r"""//|/\*|R"|["']""")

def blank_out(text):
    """The text with comments, string and character literals replaced by spaces
    (newlines kept), so braces and words inside them do not count."""
    out, i, n = [], 0, len(text)
    while i < n:
        start = literal_start.search(text, i)
        if not start:
            out.append(text[i:]); break
        out.append(text[i:start.start()]); i = start.start()
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i)); i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j])); i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i-1].isalnum() or text[i-1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c); i += 1; continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j])); i = j
        elif c in "\"'":
            if c == "'" and re.search(r"(?<![\w'])\d[\w']*$", text[max(0, i - 64):i]):
                # a digit separator (1'000), not a character literal
                out.append(" "); i += 1; continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i)); i = j
        else:
            out.append(c); i += 1
    return "".join(out)


def source_files(root):
    """(path, path below src/ with "/") of every C++ source and header below root/src."""
    for dirpath, dirs, files in os.walk(os.path.join(root, "src")):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".h", ".hpp", ".cpp")):
                path = os.path.join(dirpath, name)
                yield path, os.path.relpath(path, os.path.join(root, "src")).replace(os.sep, "/")


def source_code(path):
    """The file's text with comments and literals blanked (newlines kept)."""
    with open(path, encoding="utf-8", errors="replace") as fh:
        return blank_out(fh.read())
