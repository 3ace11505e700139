rem Values: strings, arrays, tuples and printing
s = "Orion" + " " + "M42"
print s[1]; s - 4; s / "line"; s{1}
dim cat(3)
cat(1) = &HFF
cat(2) = .5e-3
cat(3) = {1, "two", true}
copy = cat
copy(1) = -2 ^ 2
print cat; copy; cat(3)
input "Exposure", t
input name$
print t; name$, 1 / 3; 7 mod -3; 1e20
cls
