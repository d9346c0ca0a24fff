#!/usr/bin/python3
"""The straightforward aperture integral, for the pattern benchmark.

    pattern_reference.py FIELD.csv WAVELENGTH OUT.csv

FIELD.csv has the columns rho,amplitude,amplitude_h (the program's aperture
field); WAVELENGTH is in the unit of rho. The three cuts (E-plane, H-plane,
cross-polar in the 45 degree plane, dBi) at 1801 angles from 0 to 90 degrees
are computed by the trapezoid rule over the samples with scipy's Bessel
functions and written to OUT.csv as theta_deg,e_plane_dbi,h_plane_dbi,cross_45_dbi.
The last line on standard output is the compute time alone in seconds, wall
clock then CPU (not the start of Python, the imports or the file reading and
writing).
"""
import sys
import time

import numpy as np
from scipy import special


def cuts(rho, a_e, a_h, wavelength, theta):
    k = 2 * np.pi / wavelength
    a0 = (a_e + a_h) / 2
    a2 = (a_e - a_h) / 2
    x = k * np.outer(np.sin(theta), rho)
    trapezoid = getattr(np, "trapezoid", None) or np.trapz
    i0 = trapezoid(a0 * special.j0(x) * rho, rho, axis=1)
    i2 = trapezoid(a2 * special.jv(2, x) * rho, rho, axis=1)
    power = np.pi * trapezoid((a_e ** 2 + a_h ** 2) * rho, rho)
    obliquity = (1 + np.cos(theta)) / 2
    scale = 4 * np.pi / wavelength ** 2 * (2 * np.pi * obliquity) ** 2 / power
    with np.errstate(divide="ignore"):
        return [10 * np.log10(scale * np.abs(i) ** 2) for i in (i0 - i2, i0 + i2, i2)]


def main():
    field = np.loadtxt(sys.argv[1], delimiter=",", skiprows=1)
    wavelength = float(sys.argv[2])
    theta_deg = np.linspace(0.0, 90.0, 1801)
    start, start_cpu = time.perf_counter(), time.process_time()
    e, h, cross = cuts(field[:, 0], field[:, 1], field[:, 2], wavelength, np.radians(theta_deg))
    seconds, cpu = time.perf_counter() - start, time.process_time() - start_cpu
    np.savetxt(sys.argv[3], np.column_stack([theta_deg, e, h, cross]), delimiter=",", fmt="%.6f",
               header="theta_deg,e_plane_dbi,h_plane_dbi,cross_45_dbi", comments="")
    print(f"{seconds:.6f} {cpu:.6f}")


if __name__ == "__main__":
    main()
