#!/usr/bin/env python3
"""Plans which library sources are compiled together in one batch.

A batch is one generated file that includes several sources of one library,
so that the headers they share are parsed and their inline code generated
once. Included one after another, the files see each other's file-local
names, macros and using-directives, which compiled alone they never do. A
file-local function of one file could then be chosen, silently, for a call
in another (an overload of the same name that fits better), so a file goes
into a batch only where nothing of it can reach the others:

- its file-local names (functions, variables, types, aliases in an
  anonymous namespace, static or const at namespace scope) are not declared
  file-locally in another file of the batch, nor called unqualified there;
- at most one file of a batch leaks into what follows it (a using-directive
  or using-declaration at namespace scope, a macro it defines and does not
  undefine), and that file is included last;
- it defines no macro before its first include (a feature-test macro there
  would come too late after another file's system headers), it is C++, and
  the build did not ask for it alone (batch "alone" in the input).

A file that cannot join its batch is compiled alone. The plan is a list of
"<batch> <path>" lines in order ("alone" for a file compiled alone).

    batch-plan.py plan <in> <out>     in: "<batch> <path>" lines as hashed
    batch-plan.py check <in> <plan>   exit 1 if the plan of <in> differs
"""
import re
import sys

KEYWORDS = set("""
alignas alignof and asm auto bool break case catch char char16_t char32_t class
const constexpr const_cast continue decltype default delete do double
dynamic_cast else enum explicit export extern false float for friend goto if
inline int long mutable namespace new noexcept not nullptr operator or private
protected public register reinterpret_cast return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true
try typedef typeid typename union unsigned using virtual void volatile wchar_t
while final override
""".split())

TOKEN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*|::|->|[{}();=\[\]<>,]|\S")


def strip(text):
    """The text without comments, string and character literals."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            out.append(" ")
            i = n if j < 0 else j + 2
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            j = text.find("(", i + 2)
            delim = text[i + 2:j]
            k = text.find(")" + delim + '"', j)
            out.append('""')
            i = n if k < 0 else k + len(delim) + 2
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append('""')
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Source:
    def __init__(self, path):
        self.path = path
        self.local = set()      # file-local names it declares
        self.calls = set()      # names it calls unqualified
        self.leaks = False      # something of it reaches the files after it
        self.alone = not (path.endswith(".cpp") or path.endswith(".cc"))
        if self.alone:
            return
        with open(path, encoding="utf-8", errors="replace") as f:
            text = strip(f.read()).replace("\\\n", " ")
        code = []
        defined = []
        seen_include = False
        for line in text.split("\n"):
            directive = re.match(r"\s*#\s*(\w+)\s*(\w*)", line)
            if directive:
                kind, name = directive.groups()
                if kind == "include":
                    seen_include = True
                elif kind == "define":
                    if not seen_include:
                        self.alone = True
                    defined.append(name)
                elif kind == "undef" and name in defined:
                    defined.remove(name)
                code.append("")
            else:
                code.append(line)
        if defined:
            self.leaks = True
        self._scan(TOKEN.findall("\n".join(code)))

    def _scan(self, tokens):
        # Scopes: "ns" (named namespace), "anon" (anonymous namespace),
        # "block" (any other brace). A statement at namespace scope is read
        # for the name it declares.
        scopes = []
        statement = []
        i = 0
        previous = ""
        while i < len(tokens):
            t = tokens[i]
            at_namespace_scope = all(s != "block" for s in scopes)
            if t == "(" and previous and previous not in KEYWORDS and re.match(r"[A-Za-z_]", previous):
                before = tokens[i - 2] if i >= 2 else ""
                if before not in ("::", ".", "->"):
                    self.calls.add(previous)
            if t == "namespace" and at_namespace_scope:
                j = i + 1
                while j < len(tokens) and tokens[j] not in ("{", ";", "="):
                    j += 1
                if j < len(tokens) and tokens[j] == "{":
                    scopes.append("anon" if j == i + 1 else "ns")
                    statement = []
                    previous = "{"
                    i = j + 1
                    continue
                if j < len(tokens) and tokens[j] == "=":  # namespace alias
                    self.local.add(tokens[i + 1])
            if t == "{":
                if at_namespace_scope:
                    self._declared(statement, scopes)
                    statement = ["{"]
                scopes.append("block")
            elif t == "}":
                if scopes:
                    closed = scopes.pop()
                    if closed != "block":
                        statement = []
                    elif all(s != "block" for s in scopes):
                        statement.append("}")
            elif t == ";" and at_namespace_scope:
                if statement and statement[0] == "{":
                    statement = []  # after a body: the end of a definition
                else:
                    self._declared(statement, scopes)
                    statement = []
            elif at_namespace_scope:
                if statement and statement[0] == "{" and statement[-1:] == ["}"]:
                    statement = []
                statement.append(t)
            previous = t
            i += 1

    def _declared(self, tokens, scopes):
        if not tokens or tokens[0] == "{":
            return
        anonymous = "anon" in scopes
        # template <...> heads
        while tokens and tokens[0] == "template":
            depth, j = 0, 1
            while j < len(tokens):
                if tokens[j] == "<":
                    depth += 1
                elif tokens[j] == ">":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            tokens = tokens[j + 1:]
        if not tokens:
            return
        if tokens[0] == "using":
            if len(tokens) > 2 and tokens[2] == "=":
                if anonymous:
                    self.local.add(tokens[1])
            else:
                self.leaks = True  # using-directive or using-declaration
            return
        if tokens[0] in ("extern", "friend", "static_assert"):
            return
        local = anonymous or "static" in tokens[:3] or (
            ("const" in tokens[:3] or "constexpr" in tokens[:3]) and "(" not in tokens)
        if not local:
            return
        for kind in ("class", "struct", "union", "enum"):
            if tokens[0] == kind or (tokens[0] == "typedef" and kind in tokens):
                names = [t for t in tokens[1:] if re.match(r"[A-Za-z_]", t) and t not in KEYWORDS]
                if names:
                    self.local.add(names[-1] if tokens[0] == "typedef" else names[0])
                return
        if tokens[0] == "typedef":
            names = [t for t in tokens if re.match(r"[A-Za-z_]", t) and t not in KEYWORDS]
            if names:
                self.local.add(names[-1])
            return
        depth = 0
        for j, t in enumerate(tokens):
            if t == "<":
                depth += 1
            elif t == ">":
                depth -= 1
            elif depth <= 0 and t in ("(", "=", "[", "{", ";") and j > 0:
                name = tokens[j - 1]
                if name == "operator" or (j >= 2 and tokens[j - 2] == "operator"):
                    return
                if j >= 2 and tokens[j - 2] == "::":
                    return  # a definition of something declared elsewhere
                if re.match(r"[A-Za-z_]", name) and name not in KEYWORDS:
                    self.local.add(name)
                return
        names = [t for t in tokens if re.match(r"[A-Za-z_]", t) and t not in KEYWORDS]
        if names and tokens[-1] == names[-1]:
            self.local.add(names[-1])


def clash(a, b):
    return bool(a.local & b.local or a.local & b.calls or b.local & a.calls)


def plan(lines):
    batches = {}
    order = []
    for line in lines:
        line = line.strip()
        if not line:
            continue
        batch, path = line.split(" ", 1)
        if batch not in batches:
            batches[batch] = []
            order.append(batch)
        source = Source(path)
        source.alone = source.alone or batch == "alone"
        batches[batch].append(source)
    result = []
    for batch in order:
        kept = []
        leaky = None
        for source in sorted(batches[batch], key=lambda s: s.path):
            if source.alone or any(clash(source, other) for other in kept + ([leaky] if leaky else [])):
                result.append(("alone", source.path))
            elif source.leaks:
                if leaky is None:
                    leaky = source
                else:
                    result.append(("alone", source.path))
            else:
                kept.append(source)
        members = kept + ([leaky] if leaky else [])
        if len(members) == 1:
            result.append(("alone", members[0].path))
        else:
            result.extend((batch, s.path) for s in members)
    return ["%s %s" % r for r in result]


def main(argv):
    if len(argv) != 4 or argv[1] not in ("plan", "check"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], encoding="utf-8") as f:
        planned = plan(f.readlines())
    text = "\n".join(planned) + "\n"
    if argv[1] == "plan":
        with open(argv[3], "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    try:
        with open(argv[3], encoding="utf-8") as f:
            current = f.read()
    except OSError:
        current = ""
    if current != text:
        sys.stderr.write("The library batches are out of date (a file-local name or macro changed): "
                         "run the build again, which configures them anew.\n")
        # The plan is among the files configuring depends on, so the next
        # build configures again.
        with open(argv[3], "w", encoding="utf-8") as f:
            f.write(text)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
