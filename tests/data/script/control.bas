' Control flow: loops, branches, labels and subroutines
total = 0
for i = 1 to 10 step 2
  if i mod 3 = 0 then continue
  total = total + i
next i
x = 0
while x < 5
  x = x + 1
  if x = 4 then break
endwhile
if total > 10 and not x = 2 then
  gosub report
else
  print "small"
end if
function area(w, h)
  return w * h, w + h
endfunction
a, p = area(3, 4)
sub show(v)
  print "value"; v
endsub
show(a)
goto finish
report:
print total, x
return
10 print "never"
finish:
end
