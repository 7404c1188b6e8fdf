"""The parts of the skin packer (tools/pack_skin.py); docs/skins.md describes what they read."""
