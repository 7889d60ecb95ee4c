"""Direct illuminance of one fixture at ROWS x 100 points (10,000 by default) with NumPy, the
reference of bench_photometrics: the same inputs, the same formula (a full type C table of 73 x 37 angles,
tilts as rotations, bilinear interpolation, E = I cos^3(theta) / h^2 in feet).

Arguments: the number of runs, then ROWS. Prints the median wall time of one call in
milliseconds, the sum of the values and the median processor time in milliseconds (on a loaded
machine the two differ)."""
import sys
import time

import numpy as np

DEG = np.pi / 180.0


def inputs(rows):
    gx, gy = np.meshgrid(np.arange(rows) * 12.0, np.arange(100) * 12.0, indexing="ij")
    px, py = gx.ravel(), gy.ravel()
    pz = np.full(px.shape, 30.0)
    vertical = np.arange(37) * 5.0
    horizontal = np.arange(73) * 5.0
    hh, vv = np.meshgrid(horizontal, vertical, indexing="ij")
    candela = np.where(vv <= 90, 1000.0 * np.cos(vv * DEG) ** 2 * (1 + 0.3 * np.cos(hh * DEG)), 0.0)
    return px, py, pz, vertical, horizontal, candela


def illuminance(px, py, pz, vertical, horizontal, candela, F, rotation, tilt1, tilt2):
    dx, dy, h = px - F[0], py - F[1], F[2] - pz
    cr, sr = np.cos(rotation), np.sin(rotation)
    u, v = dx * cr + dy * sr, -dx * sr + dy * cr
    c1, s1, c2, s2 = np.cos(tilt1 * DEG), np.sin(tilt1 * DEG), np.cos(tilt2 * DEG), np.sin(tilt2 * DEG)
    lx = -h * s1 + u * c1
    ly = -h * c1 * s2 - u * s1 * s2 + v * c2
    lz = -h * c1 * c2 - u * s1 * c2 - v * s2
    length = np.sqrt(lx * lx + ly * ly + lz * lz)
    V = np.arccos(np.clip(-lz / length, -1.0, 1.0)) / DEG
    H = np.arctan2(ly, lx) / DEG
    H = np.where(H < 0, H + 360.0, H)
    # Bilinear interpolation in the evenly spaced table: the cell's index computed directly,
    # the four corners read from the flat table.
    nh, nv = len(horizontal), len(vertical)
    hstep, vstep = horizontal[1] - horizontal[0], vertical[1] - vertical[0]
    fh = (H - horizontal[0]) * (1.0 / hstep)
    fv = (V - vertical[0]) * (1.0 / vstep)
    hi = np.clip(fh.astype(np.intp), 0, nh - 2)
    vi = np.clip(fv.astype(np.intp), 0, nv - 2)
    th, tv = fh - hi, fv - vi
    flat = candela.ravel()
    lo = hi * nv + vi
    c00, c01, c10, c11 = flat[lo], flat[lo + 1], flat[lo + nv], flat[lo + nv + 1]
    w1 = c00 + th * (c10 - c00)
    w2 = c01 + th * (c11 - c01)
    I = w1 + tv * (w2 - w1)
    cos_theta = h / length
    h_feet = h / 12.0
    E = I * cos_theta ** 3 / (h_feet * h_feet)
    return np.where((h > 0) & (E > 0.0001), E, 0.0)


def main():
    args = inputs(int(sys.argv[2]) if len(sys.argv) > 2 else 100)
    F, rotation, tilt1, tilt2 = (600.0, 600.0, 120.0), 0.3, 10.0, 5.0
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    times, cpu = [], []
    for _ in range(runs):
        start, start_cpu = time.perf_counter(), time.process_time()
        E = illuminance(*args, F, rotation, tilt1, tilt2)
        times.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
    times.sort()
    cpu.sort()
    print("%.4f %.6f %.4f" % (times[len(times) // 2] * 1000.0, float(E.sum()), cpu[len(cpu) // 2] * 1000.0))


if __name__ == "__main__":
    main()
