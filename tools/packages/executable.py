"""Adds resources to a Windows program, by giving it a new resource section that holds the old ones too."""

import struct

_RT_RCDATA = 10
_NEUTRAL_LANGUAGE = 0
_INDIRECT = 0x80000000  # In a directory entry: the key is a name, or the value is another directory.
_READABLE_DATA = 0x40000040
_RESOURCE_DIRECTORY = 2
_SECTION_HEADER = struct.Struct("<8s4I12xI")

# Where the fields stand in the headers of winnt.h: the DOS header's pointer to the PE signature; from the signature on, the
# section count, the optional header's size and the optional header itself; in the optional header, its fields.
_PE_SIGNATURE_FIELD = 0x3C
_SECTION_COUNT, _OPTIONAL_HEADER_SIZE, _OPTIONAL_HEADER = 6, 20, 24
_PE32_PLUS = 0x20B
_SECTION_ALIGNMENT, _FILE_ALIGNMENT, _IMAGE_SIZE, _HEADERS_SIZE, _CHECKSUM = 32, 36, 56, 60, 64
_DATA_DIRECTORIES_32, _DATA_DIRECTORIES_64, _DATA_DIRECTORY_SIZE = 96, 112, 8

# A resource directory holds 12 bytes of dates and versions, the counts of its named and its numbered entries, and then
# its entries. Each piece of the section starts on a multiple of 8.
_NAMED_COUNT, _NUMBERED_COUNT, _FIRST_ENTRY, _ENTRY = 12, 14, 16, struct.Struct("<2I")
_PIECE_ALIGNMENT = 8

# Type, name and language are the three levels of the tree; the leaves are the resources' bytes.
_Tree = dict[int | str, "_Tree | bytes"]


def _align(value: int, alignment: int) -> int:
    return -(-value // alignment) * alignment


class _Image:
    """The few header fields of a PE file that adding a section touches."""

    def __init__(self, data: bytes):
        self.data = bytearray(data)
        header = self.u32(_PE_SIGNATURE_FIELD)
        if data[:2] != b"MZ" or data[header : header + 4] != b"PE\0\0":
            raise ValueError("the setup host is not a Windows program")

        self._count_field = header + _SECTION_COUNT
        self._optional = header + _OPTIONAL_HEADER
        directories = _DATA_DIRECTORIES_64 if self.u16(self._optional) == _PE32_PLUS else _DATA_DIRECTORIES_32
        self._resource_field = self._optional + directories + _DATA_DIRECTORY_SIZE * _RESOURCE_DIRECTORY
        self._sections = self._optional + self.u16(header + _OPTIONAL_HEADER_SIZE)
        self._sections_end = self._sections + self.u16(self._count_field) * _SECTION_HEADER.size
        self.resource_address = self.u32(self._resource_field)
        self.end_address = self.u32(self._optional + _IMAGE_SIZE)

    def u16(self, offset: int) -> int:
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset: int) -> int:
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset_of(self, address: int) -> int:
        for _, _, start, size, offset, _ in _SECTION_HEADER.iter_unpack(self.data[self._sections : self._sections_end]):
            if start <= address < start + size:
                return offset + address - start
        raise ValueError("the setup host's resources are damaged")

    def append_resource_section(self, section: bytes) -> None:
        section_alignment = self.u32(self._optional + _SECTION_ALIGNMENT)
        file_alignment = self.u32(self._optional + _FILE_ALIGNMENT)
        if self._sections_end + _SECTION_HEADER.size > self.u32(self._optional + _HEADERS_SIZE):
            raise ValueError("the setup host has no room for another section")

        offset, size = _align(len(self.data), file_alignment), _align(len(section), file_alignment)
        self.data = self.data.ljust(offset, b"\0") + section.ljust(size, b"\0")
        fields = b".setup", len(section), self.end_address, size, offset, _READABLE_DATA
        _SECTION_HEADER.pack_into(self.data, self._sections_end, *fields)
        struct.pack_into("<H", self.data, self._count_field, self.u16(self._count_field) + 1)
        struct.pack_into("<2I", self.data, self._resource_field, self.end_address, len(section))
        struct.pack_into(
            "<I", self.data, self._optional + _IMAGE_SIZE, _align(self.end_address + size, section_alignment)
        )
        struct.pack_into("<I", self.data, self._optional + _CHECKSUM, 0)  # Signing sets it anew.


def _read_directory(image: _Image, root: int, offset: int) -> _Tree:
    tree: _Tree = {}
    for index in range(image.u16(root + offset + _NAMED_COUNT) + image.u16(root + offset + _NUMBERED_COUNT)):
        key, value = _ENTRY.unpack_from(image.data, root + offset + _FIRST_ENTRY + _ENTRY.size * index)
        if key & _INDIRECT:
            name = root + (key ^ _INDIRECT)
            key = image.data[name + 2 : name + 2 + 2 * image.u16(name)].decode("utf-16-le")
        if value & _INDIRECT:
            tree[key] = _read_directory(image, root, value ^ _INDIRECT)
        else:
            start = image.offset_of(image.u32(root + value))
            tree[key] = bytes(image.data[start : start + image.u32(root + value + 4)])
    return tree


def _append(section: bytearray, data: bytes) -> int:
    offset = len(section)
    section += data.ljust(_align(len(data), _PIECE_ALIGNMENT), b"\0")
    return offset


def _write_directory(section: bytearray, address: int, tree: _Tree) -> int:
    # The loader searches by halves: names come first, and both kinds of key are sorted.
    names = sorted(key for key in tree if isinstance(key, str))
    numbers = sorted(key for key in tree if isinstance(key, int))
    offset = _append(section, struct.pack("<12x2H", len(names), len(numbers)) + bytes(_ENTRY.size * len(tree)))

    for index, key in enumerate(names + numbers):
        node = tree[key]
        if isinstance(key, str):
            key = _INDIRECT | _append(section, struct.pack("<H", len(key)) + key.encode("utf-16-le"))
        if isinstance(node, dict):
            value = _INDIRECT | _write_directory(section, address, node)
        else:
            value = _append(section, struct.pack("<2I8x", address + _append(section, node), len(node)))
        _ENTRY.pack_into(section, offset + _FIRST_ENTRY + _ENTRY.size * index, key, value)
    return offset


def add_data_resources(program: bytes, resources: dict[int, bytes]) -> bytes:
    """The unsigned `program` with `resources` added as RT_RCDATA, by number."""
    image = _Image(program)
    tree = _read_directory(image, image.offset_of(image.resource_address), 0) if image.resource_address else {}
    tree.setdefault(_RT_RCDATA, {}).update({number: {_NEUTRAL_LANGUAGE: data} for number, data in resources.items()})

    section = bytearray()
    _write_directory(section, image.end_address, tree)
    image.append_resource_section(bytes(section))
    return bytes(image.data)
