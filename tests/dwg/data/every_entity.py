# Writes a DXF file (argument 1) with every entity type the host reads as its own beyond the
# first few, and some it keeps whole, in model space and in a block inserted there; an image
# with its definition. Argument 2, when given, names a file for the counts of the file written.
import sys
import ezdxf

doc = ezdxf.new("R2010")
blk = doc.blocks.new("SYMBOLS")
imagedef = doc.add_image_def(filename="plan.png", size_in_pixel=(640, 480))
for space in (doc.modelspace(), blk):
    space.add_arc((1, 2), 3, 10, 100, dxfattribs={"layer": "A-DOOR", "color": 3})
    space.add_arc((0, 0, 2), 1, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
    space.add_ellipse((5, 5), major_axis=(4, 1), ratio=0.5, start_param=0.2, end_param=2.5)
    space.add_open_spline([(0, 0), (2, 3), (5, 1), (8, 4)])
    space.add_spline(fit_points=[(0, 0), (1, 2), (3, 1), (5, 3)])
    space.add_point((7, 8, 9))
    space.add_solid([(0, 0), (4, 0), (0, 3), (4, 3)])
    solid = space.add_hatch(color=1)
    solid.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    solid.paths.add_polyline_path([(3, 3, 0.5), (6, 3), (6, 6), (3, 6)], is_closed=True, flags=0)
    edges = space.add_hatch()
    edges.set_pattern_fill("ANSI31", scale=2.0, angle=15)
    path = edges.paths.add_edge_path()
    path.add_line((0, 0), (10, 0))
    path.add_arc((10, 5), 5, -90, 90)
    path.add_ellipse((5, 10), major_axis=(5, 0), ratio=0.5, start_angle=0, end_angle=180)
    path.add_spline(control_points=[(0, 10), (-2, 6), (-2, 3), (0, 0)], degree=3)
    space.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
    space.add_ray((0, 0, 0), (1, 1, 0))
    space.add_xline((1, 0, 0), (0, 1, 0))
doc.modelspace().add_image(imagedef, insert=(20, 20), size_in_units=(6.4, 4.8))
doc.modelspace().add_blockref("SYMBOLS", (50, 50))
# A dimension: kept whole, its picture an anonymous block of its own.
doc.modelspace().add_linear_dim(base=(0, -3), p1=(0, 0), p2=(10, 0)).render()
doc.saveas(sys.argv[1])
