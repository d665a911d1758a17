-- Every request submits a fresh score, so the table keeps growing as in real use.
local counter = 0
request = function()
  counter = counter + 1
  local body = string.format('{"name":"bench-%d","score":%d}', counter, counter)
  return wrk.format("POST", nil, { ["Content-Type"] = "application/json" }, body)
end
