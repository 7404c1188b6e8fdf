"""Checks layouts as the toolkit will build them, and spells out their shorthands."""

from collections.abc import Collection
from dataclasses import dataclass, field

from tools.skin.schema import ANCHOR, COMMON, EDGES, FILE, KEYWORDS, NUMBER, REQUIRED, SHARED
from tools.skin.source import Node, SkinError

SHARED_LAYOUT = "share_resource"
LONGEST_TEXT = 1023  # UTF-16 units; the toolkit cuts what is longer
EDGE_WORDS = [f"{edge}_anchor" for edge in EDGES]


@dataclass
class Built:
    """A control as an anchor's path finds it: only the children that were built before the anchor are there."""

    node: Node
    parent: "Built | None"
    children: list["Built"] = field(default_factory=list)

    def child(self, name: str) -> "Built | None":
        return next((child for child in self.children if child.node.name.lower() == name.lower()), None)

    def leads_to_anchor(self, path: str) -> bool:
        current, found = self, False
        for word in path.split("."):
            if word in EDGE_WORDS:
                found = True
            elif word != "this":
                current = current.parent if word == "parent" else current.child(word)
                if current is None:
                    return False
                found = found or (word != "parent" and current.node.keyword == "anchor")
        return found


class Checker:
    """Walks the layouts in the order in which the toolkit builds them."""

    def __init__(self, files: Collection[str]):
        self._files = files
        self._shared_images: set[str] = set()

    def check_all(self, layouts: list[Node]) -> None:
        """Raises SkinError for the first fault."""
        _check_names(layouts)
        for layout in sorted(layouts, key=lambda layout: layout.name != SHARED_LAYOUT):
            if not layout.name:
                raise SkinError(layout.place, "a layout needs a name")
            self._check(layout, Built(Node("engine"), None))

    def _check(self, node: Node, parent: Built) -> None:
        self._check_attributes(node)
        node.attributes.setdefault("visible", "true")
        if parent.node.keyword == "listitemcontainer" and node.keyword != "listitem":
            raise SkinError(node.place, "a <listitemcontainer> holds only <listitem>")

        built = Built(node, parent)
        parent.children.append(built)
        _check_anchors(built, EDGES)
        _check_names(node.children)
        for child in node.children:
            self._check(child, built)
        _check_anchors(built, ["type"] if node.keyword == "anchor" else [f"vs_{edge}" for edge in EDGES])

        if parent.node.name == SHARED_LAYOUT and node.keyword in ("image", "aniimage"):
            self._shared_images.add(node.name.lower())

    def _check_attributes(self, node: Node) -> None:
        if node.keyword not in KEYWORDS:
            raise SkinError(node.place, f"there is no control <{node.keyword}>")

        forms = COMMON | KEYWORDS[node.keyword]
        for name, value in node.attributes.items():
            if (form := forms.get(name)) is None:
                raise SkinError(node.place, f'<{node.keyword}> has no attribute "{name}"')
            is_missing = (form is FILE and value not in self._files) or (
                form is SHARED and value.lower() not in self._shared_images
            )
            if is_missing or not form.accepts(value):
                raise SkinError(node.place, f'{name}="{value}" is not {form.description}')
            if form is ANCHOR and NUMBER.accepts(value):
                node.attributes[name] = f"relative:{value}"

        for choices in REQUIRED.get(node.keyword, []):
            if not any(name in node.attributes for name in choices):
                raise SkinError(node.place, f"<{node.keyword}> needs {' or '.join(choices)}")
        if any(len(text.encode("utf-16-le")) > 2 * LONGEST_TEXT for text in (node.text, *node.attributes.values())):
            raise SkinError(node.place, f"a text is longer than {LONGEST_TEXT} characters")


def _check_names(siblings: list[Node]) -> None:
    first: dict[str, Node] = {}
    for node in siblings:
        if node.name and (other := first.setdefault(node.name.lower(), node)) is not node:
            raise SkinError(node.place, f'the name "{node.name}" is taken at {other.place}')


def _check_anchors(control: Built, names: Collection[str]) -> None:
    node = control.node
    for name in filter(node.attributes.__contains__, names):
        kind, _, *paths = node.attributes[name].split(":")
        # An edge has a default for its last path; a guide has none.
        if name == "type" and len(paths) < {"absolute": 0, "relative": 1, "proportional": 2}[kind]:
            raise SkinError(node.place, "a guide must name all its paths")
        for path in paths:
            if not control.leads_to_anchor(path):
                raise SkinError(node.place, f'{name}: "{path}" is no anchor of a control that comes before this one')
