"""Reads layout files, and resolves their values, styles and templates."""

import re
from collections.abc import Iterator
from dataclasses import dataclass, field
from pathlib import Path
from xml.parsers import expat

PLACEHOLDER = re.compile(r"\$\{(\w+)\}")
DECLARATIONS = ("define", "style", "template")


class SkinError(Exception):
    """A fault in a skin, reported the way a compiler would."""

    def __init__(self, place: str | Path, message: str):
        super().__init__(f"{place}: error: {message}")


@dataclass
class Node:
    """An element of a layout file; once resolved, the description of a control."""

    keyword: str
    attributes: dict[str, str] = field(default_factory=dict)
    place: str = ""  # file:line
    text: str = ""
    children: list["Node"] = field(default_factory=list)

    @property
    def name(self) -> str:
        return self.attributes.get("name", "")


def read_xml(path: Path) -> list[Node]:
    """The elements inside the file's <skin>."""
    parser = expat.ParserCreate()
    open_nodes = [Node("")]

    def start(tag: str, attributes: dict[str, str]) -> None:
        node = Node(tag, attributes, f"{path}:{parser.CurrentLineNumber}")
        open_nodes[-1].children.append(node)
        open_nodes.append(node)

    def text(data: str) -> None:
        open_nodes[-1].text += data

    parser.StartElementHandler = start
    parser.EndElementHandler = lambda _: open_nodes.pop()
    parser.CharacterDataHandler = text
    try:
        parser.Parse(path.read_bytes(), True)
    except expat.ExpatError as error:
        raise SkinError(f"{path}:{error.lineno}", expat.ErrorString(error.code)) from None

    root = open_nodes[0].children[0]
    if root.keyword != "skin":
        raise SkinError(root.place, "the outermost element must be <skin>")
    return root.children


def substitute(text: str, values: dict[str, str], place: str) -> str:
    """The text with each ${name} replaced by its value."""

    def value(placeholder: re.Match) -> str:
        if placeholder[1] not in values:
            raise SkinError(place, f"{placeholder[0]} is neither a value nor a string")
        return values[placeholder[1]]

    return PLACEHOLDER.sub(value, text)


class Source:
    """All the layout files of a skin, as one language sees them."""

    def __init__(self, files: list[Path], language: str, strings: dict[str, str]):
        self.language = language
        self.values = dict(strings)
        self._declared: dict[tuple[str, str], Node] = {}

        elements = [node for file in files for node in read_xml(file) if self._is_wanted(node)]
        for node in elements:
            if node.keyword in DECLARATIONS:
                self._declare(node)
        self.layouts = list(self._resolve([node for node in elements if node.keyword not in DECLARATIONS], self.values))

    def _is_wanted(self, node: Node) -> bool:
        return node.attributes.get("language", self.language) == self.language

    def _declare(self, node: Node) -> None:
        if (other := self._declared.setdefault((node.keyword, node.name), node)) is not node:
            raise SkinError(node.place, f'the {node.keyword} "{node.name}" is already at {other.place}')
        if node.keyword == "define":
            self.values[node.name] = substitute(node.attributes.get("value", ""), self.values, node.place)

    def _look_up(self, kind: str, name: str, place: str) -> Node:
        if (kind, name) not in self._declared:
            raise SkinError(place, f'there is no {kind} "{name}"')
        return self._declared[kind, name]

    def _attributes(self, node: Node, values: dict[str, str]) -> dict[str, str]:
        """Those of the element's styles, overridden by its own."""
        merged: dict[str, str] = {}
        for name in substitute(node.attributes.get("style", ""), values, node.place).split():
            style = self._look_up("style", name, node.place)
            merged |= {key: value for key, value in style.attributes.items() if key != "name"}
        merged |= node.attributes
        return {k: substitute(v, values, node.place) for k, v in merged.items() if k not in ("style", "language")}

    def _resolve(self, nodes: list[Node], values: dict[str, str], using: tuple[str, ...] = ()) -> Iterator[Node]:
        for node in filter(self._is_wanted, nodes):
            attributes = self._attributes(node, values)
            if node.keyword != "use":
                text = substitute(node.text.strip(), values, node.place)
                children = list(self._resolve(node.children, values, using))
                yield Node(node.keyword, attributes, node.place, text, children)
                continue

            template = self._look_up("template", attributes.get("template", ""), node.place)
            if template.name in using:
                raise SkinError(node.place, f'the template "{template.name}" uses itself')
            arguments = values | self._attributes(template, values) | attributes
            yield from self._resolve(template.children, arguments, (*using, template.name))
