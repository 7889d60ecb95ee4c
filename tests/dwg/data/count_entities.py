# Prints the entities of a DXF file by type, per model space and per block: "SPACE TYPE=N ...".
import collections
import sys
import ezdxf

doc = ezdxf.readfile(sys.argv[1])
spaces = [("*Model_Space", doc.modelspace())]
spaces += [(b.name, b) for b in doc.blocks if not b.name.upper().startswith(("*MODEL_SPACE", "*PAPER_SPACE"))]
for name, space in spaces:
    c = collections.Counter(e.dxftype() for e in space)
    print(name, " ".join(f"{k}={v}" for k, v in sorted(c.items())))
