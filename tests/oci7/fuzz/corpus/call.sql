BEGIN
:0 := F(X => :001,C => :002);
END;